#pragma once
// What the reader process has handed on of a workbook's texts (see SentTexts), for either format.

#include "xlssink.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

namespace workbook {

// The texts handed on, by index, and which of them cells still show, so that what both sides hold for texts is
// bounded by the texts the cells show, not by every text ever shown (one cell may show each of a million shared
// strings in turn). A shared string's index is counted by the cells that name it; one no cell names any more is
// dead, and kept (a cell that shows it again names it again) until the dead texts take more than a few megabytes
// beside the live ones: then they are let go, and their indexes handed on again with the next texts shown (the
// other side holds what it was given at an index until then). Only indexes are held here: a shared string's text is
// asked of the source when it is handed on. Texts not shared (a cell's own, an .xls error's) have indexes that are
// never let go.
class SentTexts
{
public:
    // `source` gives shared string i as text.
    SentTexts(XlsSink &sink, MemoryBudget &budget, std::function<QString(qint32)> source)
        : m_sink(sink)
        , m_budget(budget)
        , m_source(std::move(source))
    {
    }
    // A new index for a text that is never let go.
    qint32 handOn(const QString &text)
    {
        const qint32 index = newIndex(-1, 0);
        m_sink.text(index, text);
        return index;
    }
    // The index of a cell's own text (one not shared): one index serves them all, handed on again with each text
    // that differs from the one before, so that the other side holds a text for the cells that show it, not for
    // every cell that ever showed one.
    qint32 own(const QString &text)
    {
        if (m_own < 0) {
            m_own = handOn(text);
            m_lastOwn = text;
        } else if (text != m_lastOwn || text.isNull() != m_lastOwn.isNull()) {
            m_lastOwn = text;
            m_sink.text(m_own, m_lastOwn);
        }
        return m_own;
    }
    // The index that names shared string `shared`, handed on first where the other side does not hold it.
    qint32 shared(qint32 shared)
    {
        const auto it = m_byShared.constFind(shared);
        if (it != m_byShared.cend())
            return *it;
        const QString text = m_source(shared);
        const qint32 index = newIndex(shared, qint64(sizeof(QString)) + textBytes(text));
        m_sink.text(index, text);
        m_byShared.insert(shared, index);
        // A new text counts as dead until a cell names it.
        m_deadBytes += m_slots[size_t(index)].bytes;
        return index;
    }
    // A cell at `key` now names shared text `index` (-1: it shows no shared string).
    void place(quint64 key, qint32 index)
    {
        if (index >= 0)
            named(index, +1);
        qint32 before = -1;
        if (key > m_frontier) {
            // Cells come row by row, left to right: one past those before holds nothing yet.
            m_frontier = key;
            if (index >= 0) {
                grow(m_orderedKeys, key);
                grow(m_orderedTexts, index);
            }
        } else if (const auto at = std::lower_bound(m_orderedKeys.begin(), m_orderedKeys.end(), key);
                   at != m_orderedKeys.end() && *at == key) {
            qint32 &held = m_orderedTexts[size_t(at - m_orderedKeys.begin())];
            before = held;
            held = index;
        } else {
            const auto other = m_others.find(key);
            if (other != m_others.end()) {
                before = *other;
                if (index >= 0) {
                    *other = index;
                } else {
                    m_others.erase(other);
                    m_budget.release(kOtherBytes);
                }
            } else if (index >= 0) {
                m_budget.charge(kOtherBytes);
                m_others.insert(key, index);
            }
        }
        if (before >= 0)
            named(before, -1);
    }
    // A sheet's cells are all read: no cell of it is set again, and the texts they show stay.
    void sheetDone()
    {
        m_budget.release(qint64(m_orderedKeys.capacity()) * qint64(sizeof(quint64) + sizeof(qint32))
                         + kOtherBytes * m_others.size());
        m_orderedKeys = {};
        m_orderedTexts = {};
        m_others.clear();
        m_frontier = 0;
    }

private:
    static constexpr qint64 kOtherBytes = 32;
    static constexpr qint64 kDeadAllowance = 4 << 20;
    struct Slot
    {
        qint32 shared = -1; // the shared string held at this index; -1 for a text never let go, -2 for none
        qint32 cells = 0;
        qint64 bytes = 0; // what the text takes, on either side
    };

    template<typename T> void grow(std::vector<T> &items, T item)
    {
        if (items.size() == items.capacity()) {
            const size_t more = std::max<size_t>(1024, items.capacity());
            m_budget.charge(qint64(more * sizeof(T)));
            items.reserve(items.capacity() + more);
        }
        items.push_back(item);
    }
    qint32 newIndex(qint32 shared, qint64 bytes)
    {
        qint32 index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            index = qint32(m_slots.size());
            m_budget.charge(qint64(sizeof(Slot)) + kOtherBytes); // the slot and its entry in m_byShared
            m_slots.push_back({});
        }
        m_slots[size_t(index)] = Slot { shared, 0, bytes };
        return index;
    }
    void named(qint32 index, int change)
    {
        Slot &slot = m_slots[size_t(index)];
        if (slot.cells == 0 && change > 0)
            m_deadBytes -= slot.bytes, m_liveBytes += slot.bytes;
        slot.cells += change;
        if (slot.cells == 0) {
            m_liveBytes -= slot.bytes;
            m_deadBytes += slot.bytes;
            if (m_deadBytes > kDeadAllowance + m_liveBytes)
                sweep();
        }
    }
    void sweep()
    {
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.shared >= 0 && slot.cells == 0) {
                m_byShared.remove(slot.shared);
                slot = Slot { -2, 0, 0 };
                m_free.push_back(qint32(i));
            }
        }
        m_deadBytes = 0;
    }

    XlsSink &m_sink;
    MemoryBudget &m_budget;
    std::function<QString(qint32)> m_source;
    qint32 m_own = -1;
    QString m_lastOwn;
    QHash<qint32, qint32> m_byShared; // shared string -> index, for those the other side holds
    std::vector<Slot> m_slots; // by index
    std::vector<qint32> m_free;
    qint64 m_liveBytes = 0, m_deadBytes = 0;
    // The cells of the sheet being read that name a shared text, by row << 32 | column: those that came in order
    // (sorted), and those that did not.
    quint64 m_frontier = 0;
    std::vector<quint64> m_orderedKeys;
    std::vector<qint32> m_orderedTexts;
    QHash<quint64, qint32> m_others;
};

} // namespace workbook
