// An ordered list of text lines. Add appends; SaveToFile writes every line followed by
// CR LF, byte for byte, and nothing else.
//
// The lines are kept as the file holds them: each followed by CR LF, packed into large
// blocks, so saving hands the blocks to the system as they are, without a copy, and a line
// costs its bytes plus one 8-byte index entry rather than a string allocation of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "AnsiString.h"
#include "observers/ObserverList.h"

class TStrings {
public:
    // Appends `text` as the last line and returns its index; EOutOfResources when the list
    // cannot take another line, which leaves the list as it was.
    int Add(const AnsiString& text);
    int Count() const { return static_cast<int>(lines_.size()); }
    // The line's bytes, valid as long as the list lives.
    std::string_view operator[](int index) const;

    // Replaces `fileName` (never following a symbolic link there, never waiting for a reader
    // of a named pipe there). EFCreateError when it cannot be created, EWriteError when not
    // every byte was written; what was written stays.
    void SaveToFile(const AnsiString& fileName) const;

    // Told after every Add of the new line's index: the list box, which mirrors it, and a
    // watcher of the log.
    class Observer {
    public:
        virtual void added(int index) = 0;

    protected:
        ~Observer() = default;
    };
    ObserverList<Observer>& observers() { return observers_; }

private:
    ObserverList<Observer> observers_;

    // Filled from the front and never moved, so a line's bytes stay where they were put.
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
        std::size_t capacity;
    };
    // Where a line starts: its block in the high bits, its offset in the block below. Its
    // end is where the next line of the same block starts, or the block's end, less CR LF,
    // so the size needs no room of its own.
    using Start = std::uint64_t;
    static constexpr int OffsetBits = 40;

    std::vector<Start> lines_;
    std::vector<Block> blocks_;
};
