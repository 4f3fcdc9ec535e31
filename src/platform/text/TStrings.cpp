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

int TStrings::Add(const AnsiString& text)
{
    if (lines_.size() >= static_cast<std::size_t>(INT_MAX))
        throw EOutOfResources("Unable to insert a line");
    const std::size_t needed = text.size() + 2;
    try {
        lines_.push_back({nullptr, 0});
        try {
            if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < needed) {
                const std::size_t capacity = std::max(BlockSize, needed);
                blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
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
    block.size += needed;
    lines_.back() = {at, text.size()};
    const int index = Count() - 1;
    if (OnAdded)
        OnAdded(index);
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
