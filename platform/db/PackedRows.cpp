#include "platform/db/PackedRows.h"

#include "platform/db/Database.h"
#include "platform/db/Engine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

static_assert(int(PackedRows::Type::Null) == int(RawValue::Type::Null)
    && int(PackedRows::Type::Integer) == int(RawValue::Type::Integer)
    && int(PackedRows::Type::Real) == int(RawValue::Type::Real)
    && int(PackedRows::Type::Text) == int(RawValue::Type::Text)
    && int(PackedRows::Type::Blob) == int(RawValue::Type::Blob));

struct PackedRows::Cell
{
    union {
        qint64 integer;
        double real;
        const char* text; // texts and blobs: `size` bytes, no terminator
    };
    quint32 size;
    Type type;
};

// Cells are kept in chunks and texts in blocks, so that growing never moves
// what was read (no copying, no second page fault for the same bytes). Both
// start small and double up to a bound, so that a result of a few rows takes
// a few hundred bytes, and the memory of a large one is taken from and given
// back to the heap in pieces small enough to be kept there for the next
// result (see PrepareMemoryForQueryResults).
struct PackedRows::Storage
{
    // Chunk k < kDoublings holds kFirstChunkRows << k rows; every chunk after
    // those holds kChunkRows rows.
    static constexpr int kFirstChunkRows = 16;
    static constexpr int kDoublings = 6;
    static constexpr int kChunkRows = kFirstChunkRows << kDoublings;
    static constexpr int kDoubledRows = kFirstChunkRows * ((1 << kDoublings) - 1);
    static constexpr size_t kFirstBlockBytes = 4 * 1024;
    static constexpr size_t kLargestBlockBytes = 256 * 1024;

    QSharedPointer<const Columns> columns;
    int columnCount = 0;
    int rowCount = 0;
    std::vector<std::unique_ptr<Cell[]>> chunks;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t nextBlockBytes = kFirstBlockBytes;
    char* free = nullptr; // unused room at the end of the current block
    size_t freeBytes = 0;

    static int chunkOf(int row)
    {
        if (row < kDoubledRows)
            return std::bit_width(unsigned(row / kFirstChunkRows + 1)) - 1;
        return kDoublings + (row - kDoubledRows) / kChunkRows;
    }
    static int chunkStart(int chunk)
    {
        if (chunk <= kDoublings)
            return kFirstChunkRows * ((1 << chunk) - 1);
        return kDoubledRows + (chunk - kDoublings) * kChunkRows;
    }
    static int chunkRows(int chunk) { return chunk < kDoublings ? kFirstChunkRows << chunk : kChunkRows; }

    const Cell& at(int row, int column) const
    {
        const int chunk = chunkOf(row);
        return chunks[size_t(chunk)][size_t(row - chunkStart(chunk)) * size_t(columnCount) + size_t(column)];
    }

    Cell* newRow()
    {
        const int next = int(chunks.size());
        if (rowCount == chunkStart(next))
            chunks.push_back(std::make_unique_for_overwrite<Cell[]>(size_t(chunkRows(next)) * size_t(columnCount)));
        const int row = rowCount++;
        return &chunks.back()[size_t(row - chunkStart(int(chunks.size()) - 1)) * size_t(columnCount)];
    }

    const char* keep(const void* data, size_t size)
    {
        static const char empty = 0;
        if (size == 0)
            return &empty;
        char* target;
        if (size > kLargestBlockBytes / 4) {
            // A long text gets a block of its own; the room left in the
            // current block stays for the texts after it.
            target = blocks.emplace_back(std::make_unique_for_overwrite<char[]>(size)).get();
        } else {
            if (size > freeBytes) {
                while (nextBlockBytes < size)
                    nextBlockBytes *= 2;
                free = blocks.emplace_back(std::make_unique_for_overwrite<char[]>(nextBlockBytes)).get();
                freeBytes = nextBlockBytes;
                nextBlockBytes = std::min(nextBlockBytes * 2, kLargestBlockBytes);
            }
            target = free;
            free += size;
            freeBytes -= size;
        }
        std::memcpy(target, data, size);
        return target;
    }
};

// Every empty set of rows shares one storage: a default result costs no allocation.
PackedRows::PackedRows()
{
    static const std::shared_ptr<const Storage> none = [] {
        auto storage = std::make_shared<Storage>();
        storage->columns = QSharedPointer<const Columns>::create();
        return storage;
    }();
    m_storage = none;
}

PackedRows PackedRows::read(Statement& statement)
{
    auto storage = std::make_shared<Storage>();
    const int n = statement.columnCount();
    storage->columns = QSharedPointer<const Columns>::create(statement.columnNames());
    storage->columnCount = n;
    std::vector<RawValue> raw(static_cast<size_t>(n));
    while (statement.step()) {
        statement.rawRow(raw.data());
        Cell* cells = storage->newRow();
        for (int i = 0; i < n; ++i) {
            Cell& cell = cells[i];
            const RawValue& v = raw[size_t(i)];
            cell.size = 0;
            cell.type = Type(v.type);
            switch (v.type) {
            case RawValue::Type::Null:
                cell.integer = 0;
                break;
            case RawValue::Type::Integer:
                cell.integer = v.integer;
                break;
            case RawValue::Type::Real:
                cell.real = v.real;
                break;
            case RawValue::Type::Text:
            case RawValue::Type::Blob:
                cell.size = v.size;
                cell.text = storage->keep(v.data, cell.size);
                break;
            }
        }
    }
    PackedRows rows;
    rows.m_storage = std::move(storage);
    return rows;
}

const QSharedPointer<const Columns>& PackedRows::columns() const
{
    return m_storage->columns;
}

int PackedRows::rowCount() const
{
    return m_storage->rowCount;
}

int PackedRows::columnCount() const
{
    return m_storage->columnCount;
}

const PackedRows::Cell& PackedRows::cell(int row, int column) const
{
    return m_storage->at(row, column);
}

PackedRows::Type PackedRows::type(int row, int column) const
{
    return cell(row, column).type;
}

QVariant PackedRows::value(int row, int column) const
{
    const Cell& c = cell(row, column);
    switch (c.type) {
    case Type::Null:
        return QVariant();
    case Type::Integer:
        return QVariant(c.integer);
    case Type::Real:
        return QVariant(c.real);
    case Type::Blob:
        return QVariant(QByteArray(c.text, qsizetype(c.size)));
    case Type::Text:
        break;
    }
    return QVariant(QString::fromUtf8(c.text, qsizetype(c.size)));
}

std::string_view PackedRows::bytes(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.type != Type::Text && c.type != Type::Blob)
        return {};
    return std::string_view(c.text, c.size);
}

Row PackedRows::row(int r) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(columnCount()));
    for (int c = 0; c < columnCount(); ++c)
        values.push_back(value(r, c));
    return Row(columns(), std::move(values));
}
