#pragma once
// A first-in first-out queue kept in one growing ring of slots: filled at the
// back, emptied at the front. A slot is reused once its record has left, so a
// queue that has reached its working size no longer allocates. A slot outside
// the queue holds an empty record (T{}), whose texts may keep their room.

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

template <typename T>
class RecordRing {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const RecordRing* ring, std::size_t index) : m_ring(ring), m_index(index) {}
        reference operator*() const { return m_ring->at(m_index); }
        pointer operator->() const { return &m_ring->at(m_index); }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const RecordRing* m_ring = nullptr;
        std::size_t m_index = 0;  // position from the front
    };

    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    std::size_t capacity() const { return m_slots.size(); }

    T& front() { return m_slots[m_head]; }
    const T& front() const { return m_slots[m_head]; }

    void push_back(T&& value)
    {
        if (m_count == m_slots.size()) grow(m_slots.empty() ? 16 : 2 * m_slots.size());
        m_slots[(m_head + m_count) & (m_slots.size() - 1)] = std::move(value);
        ++m_count;
    }

    // Appends a record built in place: fill(T&) gets the slot behind the back,
    // which holds T{}. When fill throws, the slot is emptied again and the
    // queue stays as it was.
    template <typename Fill>
    void emplace_back(Fill&& fill)
    {
        if (m_count == m_slots.size()) grow(m_slots.empty() ? 16 : 2 * m_slots.size());
        T& slot = m_slots[(m_head + m_count) & (m_slots.size() - 1)];
        try {
            fill(slot);
        } catch (...) {
            slot = T{};
            throw;
        }
        ++m_count;
    }

    // The front record leaves; its slot keeps an empty record for reuse.
    void pop_front()
    {
        m_slots[m_head] = T{};
        m_head = (m_head + 1) & (m_slots.size() - 1);
        --m_count;
    }

    // The record at `index` (from the front) leaves; the records before it
    // move up one slot, so that one near the front leaves cheaply.
    void erase(std::size_t index)
    {
        for (std::size_t i = index; i > 0; --i) slot(i) = std::move(slot(i - 1));
        pop_front();
    }

    void clear()
    {
        while (!empty()) pop_front();
        m_head = 0;
    }

    // Room for at least n records without a new allocation.
    void reserve(std::size_t n)
    {
        std::size_t size = m_slots.empty() ? 16 : m_slots.size();
        while (size < n) size *= 2;
        if (size > m_slots.size()) grow(size);
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_count); }

private:
    const T& at(std::size_t index) const { return m_slots[(m_head + index) & (m_slots.size() - 1)]; }
    T& slot(std::size_t index) { return m_slots[(m_head + index) & (m_slots.size() - 1)]; }

    // The records move to the start of a ring of `size` slots (a power of two).
    void grow(std::size_t size)
    {
        std::vector<T> slots(size);
        for (std::size_t i = 0; i < m_count; ++i)
            slots[i] = std::move(m_slots[(m_head + i) & (m_slots.size() - 1)]);
        m_slots = std::move(slots);
        m_head = 0;
    }

    std::vector<T> m_slots;  // size 0 or a power of two
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};
