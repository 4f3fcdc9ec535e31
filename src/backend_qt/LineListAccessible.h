// What a screen reader finds in the list box: a list, named by the list box's caption, whose
// children are its rows, list items named by their lines. A row offers no action; the list
// has no headers. Row interfaces are made when a client asks for one and kept until the
// view goes.
//
// New lines are announced as the rows a list gained (AT-SPI children-changed:add on the
// list, naming the newest row and the new number of rows), at most once per
// LineAnnouncementIntervalMs: the first line after a quiet spell at once, the lines of a
// burst together in one announcement at the end of the interval. No line is lost: each
// announcement covers every row added since the one before, which a client reads from the
// row count it gives.
#pragma once

class LineListView;

inline constexpr long long LineAnnouncementIntervalMs = 250;

// Makes Qt's accessibility ask this file for the interface of every LineListView.
void installLineListAccessibility();

// Announces the rows added up to and including `newestRow`.
void announceLinesAdded(LineListView& view, int newestRow);
// The current row moved, while the list has the focus.
void announceLineFocused(LineListView& view, int row);
void announceLineSelected(LineListView& view, int row);
