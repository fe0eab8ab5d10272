/*
 * Takes the pressure out of JSON weather datagrams and publishes it for the program and the status
 * display. An integer, float or string value is reduced to one integer, scaled if it is above
 * 1080, and accepted only from 930 to 1080. A refused datagram leaves the previous pressure in
 * force.
 */
#include "traffic/weather_reader.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/log.h"
#include "status/reader_status.h"

std::atomic<int32_t> g_qnh{1013};

WeatherReader::WeatherReader() : UdpReader("QNH Reader") {}

void WeatherReader::onStopped() { gf_log("QNH Reader has stopped"); }

void WeatherReader::processDatagram() {
    try {
        const nlohmann::json doc = nlohmann::json::parse(text);
        if (!doc.is_object()) throw std::runtime_error("the weather datagram is not a JSON object");
        const auto it = doc.find("QNH");
        int64_t v = 1013;
        if (it == doc.end() || it->is_null()) {
            logBadInputOnce("no QNH", fmt::format("no QNH {}", text));
            return;
        } else if (it->is_number_integer()) {
            // Values beyond 32 bits are far outside any pressure; the check below refuses them.
            v = it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                    ? INT64_MAX
                    : it->get<int64_t>();
        } else if (it->is_number_float()) {
            const float f = static_cast<float>(it->get<double>());
            const float r = std::round(f);
            // Checked before the cast, because converting a float outside the integer's range is
            // undefined.
            if (!std::isfinite(r) || r > 1e9f || r < -1e9f) {
                logBadInputOnce("strange", fmt::format("? Strange QNH {} found in {}", it->get<double>(), text));
                return;
            }
            v = static_cast<int64_t>(r);
        } else if (it->is_string()) {
            try {
                // std::stoi reads the leading integer, so "1013.7" gives 1013.
                v = std::stoi(it->get<std::string>());
            } catch (const std::invalid_argument& e) {
                gf_logError(fmt::format("QNH string invalid arg: {}", e.what()));
                v = 1013;
            } catch (const std::out_of_range& e) {
                gf_logError(fmt::format("QNH string out of range: {}", e.what()));
                v = 1013;
            }
        } else {
            logBadInputOnce("no QNH", fmt::format("no QNH {}", text));
            v = 1013;
        }
        // Example: 2992 becomes 1013.25 and rounds to 1013. Values from the 32-bit maximum up skip
        // the scaling and fail the range check as they are.
        if (v > 1080 && v < std::numeric_limits<int32_t>::max()) v = std::llround(static_cast<double>(v) * 0.33865307);
        if (v < 930 || v > 1080) {
            logBadInputOnce("strange", fmt::format("? Strange QNH {} found in {}", v, text));
            return;
        }
        const auto qnh = static_cast<int32_t>(v);
        // An unchanged value is skipped, except 1013, which refreshes the state and the status
        // band each time.
        if (qnh != lastQnh.load() || qnh == 1013) {
            lastQnh.store(qnh);
            g_qnh.exchange(qnh);
            g_qnhShown.store(qnh);
            int stalled = kReaderStalled;
            // Only a stalled reader becomes receiving; any other state stays as it is.
            g_weatherReaderState.compare_exchange_strong(stalled, kReaderReceiving);
            gf_invalidateStatusBand();
        }
    } catch (const std::exception& e) {
        logBadInputOnce("exception", fmt::format("Exception {}, in {}", e.what(), text));
    }
}
