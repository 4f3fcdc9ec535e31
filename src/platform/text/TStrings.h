// An ordered list of text lines. Add appends; SaveToFile writes every line followed by
// CR LF, byte for byte, and nothing else.
#pragma once

#include <functional>
#include <vector>

#include "AnsiString.h"

class TStrings {
public:
    // Appends `text` as the last line and returns its index; EOutOfResources when the list
    // cannot take another line.
    int Add(const AnsiString& text);
    int Count() const { return static_cast<int>(lines_.size()); }
    const AnsiString& operator[](int index) const
    {
        return lines_[static_cast<std::size_t>(index)];
    }

    // Replaces `fileName` (never following a symbolic link there, never waiting for a reader
    // of a named pipe there). EFCreateError when it cannot be created, EWriteError when not
    // every byte was written.
    void SaveToFile(const AnsiString& fileName) const;

    // Called after every Add with the new line's index; the list box mirrors through it.
    std::function<void(int index)> OnAdded;

private:
    std::vector<AnsiString> lines_;
};
