#include "TStrings.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Exceptions.h"
#include "files/FileWriter.h"

namespace {

// Large enough that a million lines take a few dozen blocks; pages are only touched as
// lines fill them.
constexpr std::size_t BlockSize = std::size_t{1} << 20;

} // namespace

std::string_view TStrings::operator[](int index) const
{
    const auto at = static_cast<std::size_t>(index);
    const Start start = lines_[at];
    const Block& block = blocks_[start >> OffsetBits];
    const std::size_t offset = start & ((Start{1} << OffsetBits) - 1);
    std::size_t end = block.size;
    if (at + 1 < lines_.size() && (lines_[at + 1] >> OffsetBits) == (start >> OffsetBits))
        end = lines_[at + 1] & ((Start{1} << OffsetBits) - 1);
    return {block.bytes.get() + offset, end - offset - 2};
}

int TStrings::Add(const AnsiString& text)
{
    if (lines_.size() >= static_cast<std::size_t>(INT_MAX))
        throw EOutOfResources("Unable to insert a line");
    const std::size_t needed = text.size() + 2;
    try {
        lines_.push_back(0);
        try {
            if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < needed) {
                // Beyond what a start can name: more than any memory holds.
                if (blocks_.size() >= (Start{1} << (64 - OffsetBits)) ||
                    Start{needed} >= (Start{1} << OffsetBits))
                    throw std::bad_alloc();
                const std::size_t capacity = std::max(BlockSize, needed);
                // Left uninitialised, as lines fill it.
                blocks_.push_back({std::unique_ptr<char[]>(new char[capacity]), 0, capacity});
            }
        } catch (...) {
            lines_.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Unable to insert a line");
    }
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.size;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    lines_.back() = (Start{blocks_.size() - 1} << OffsetBits) | block.size;
    block.size += needed;
    const int index = Count() - 1;
    observers_.notify([index](Observer& observer) { observer.added(index); });
    return index;
}

void TStrings::SaveToFile(const AnsiString& fileName) const
{
    // The blocks already hold the file's bytes in order.
    std::vector<std::string_view> blocks;
    blocks.reserve(blocks_.size());
    for (const Block& block : blocks_)
        blocks.emplace_back(block.bytes.get(), block.size);
    switch (writeFile(fileName, blocks)) {
    case FileWritten::Whole:
        return;
    case FileWritten::NotCreated:
        throw EFCreateError("Cannot create file " + fileName);
    case FileWritten::Incomplete:
        throw EWriteError("Stream write error");
    }
}
