#pragma once
// Entries of a few bytes each (a length code, then what it counts) packed one after another in buffers that never
// move, with where every 64th entry begins, so that an entry is found by walking at most 63 before it. Everything
// it takes is charged to the budget as it is taken. How an entry is coded is the user's.

#include "workbook.h"

#include <string>
#include <vector>

namespace workbook {

class PackedEntries
{
public:
    static constexpr qint32 kBlock = 64;
    static constexpr size_t kChunk = 1 << 20; // bytes; past the longest entry
    struct Place
    {
        quint32 chunk = 0;
        quint32 at = 0;
    };

    explicit PackedEntries(MemoryBudget &budget)
        : m_budget(budget)
    {
    }
    qint32 count() const { return m_count; }
    // The buffer to append the next entry to, whole: `bytes` long.
    std::string &next(size_t bytes)
    {
        if (m_chunks.empty() || m_chunks.back().size() + bytes > kChunk) {
            const size_t chunks = m_chunks.capacity();
            m_budget.charge(qint64(kChunk));
            m_chunks.emplace_back();
            m_chunks.back().reserve(kChunk);
            m_budget.charge(qint64(m_chunks.capacity() - chunks) * qint64(sizeof(std::string)));
        }
        std::string &chunk = m_chunks.back();
        if (m_count % kBlock == 0) {
            const size_t blocks = m_blocks.capacity();
            m_blocks.push_back(Place { quint32(m_chunks.size() - 1), quint32(chunk.size()) });
            m_budget.charge(qint64(m_blocks.capacity() - blocks) * qint64(sizeof(Place)));
        }
        ++m_count;
        return chunk;
    }
    // Where the walk to entry `index` starts: the first entry of its block, and that entry's number.
    Place blockOf(qint32 index) const { return m_blocks[size_t(index / kBlock)]; }
    static qint32 blockFirst(qint32 index) { return index - index % kBlock; }
    // The buffer the entry at `place` lies in; an entry that would have run past the end of a buffer begins the
    // next one, and `place` moves there.
    const std::string &chunkAt(Place &place) const
    {
        if (place.at >= m_chunks[place.chunk].size())
            place = Place { place.chunk + 1, 0 };
        return m_chunks[place.chunk];
    }
    void clear()
    {
        std::vector<std::string>().swap(m_chunks);
        std::vector<Place>().swap(m_blocks);
        m_count = 0;
    }

private:
    MemoryBudget &m_budget;
    std::vector<std::string> m_chunks;
    std::vector<Place> m_blocks;
    qint32 m_count = 0;
};

} // namespace workbook
