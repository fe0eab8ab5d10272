#pragma once
// The handlers of the answers about the user aircraft (link thread).
#include <cstdint>
#include <string>

#include "simlink/sim_data.h"

void lf_onUserTitle(const std::string& title);
// Throws vtl::UserErrorException 71 for an empty model, 73 when the model
// cannot be handled.
void lf_onUserModel(const std::string& model);
void lf_onUserOnGround(bool onGround);
void lf_onUserAircraft(const UserAircraftData& data, std::uint32_t objectId);
