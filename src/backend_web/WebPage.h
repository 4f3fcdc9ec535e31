// The page's side of the seam, as the Worker sees it: what the C++ side calls to send the
// window's changes to the page and to take the user's input from the ring the page writes.
// Defined in WebPage.js. Changes are held until flushed, so that the page draws only when the
// loop polls, as a desktop window repaints only then. Text is UTF-8.
#pragma once

extern "C" {
void vantrelPageControl(int id, int parent, const char* className, const char* name);
void vantrelPageBounds(int id, int left, int top, int width, int height);
void vantrelPageCaption(int id, const char* text);
void vantrelPageChecked(int id, bool checked);
void vantrelPageLine(int id, const char* text, int length);
void vantrelPageVisible(int id, bool visible);
void vantrelPageFocus(int id);
void vantrelPageTabOrder(int id, int order);
void vantrelPageGone(int id);
void vantrelPageErrorBox(int serial, const char* caption, const char* text);
// Sends what changed since the last flush, if anything did.
void vantrelPageFlush();
// Sends a snapshot of the live call stack (JSON), at once.
void vantrelPageStackView(const char* json);

// One record of the page's input: its kind (InputKind), the control or box it is for, a
// value (a check box's new state) and the moment the user made it, in the Worker's steady
// milliseconds.
struct PageInput {
    double kind;
    double id;
    double value;
    double madeMs;
};
// Copies the next record into `input`; false when none is waiting.
bool vantrelInputTake(PageInput* input);
// Blocks until the page writes a record or `timeoutMs` passes; a negative timeout: no limit.
void vantrelInputWait(double timeoutMs);
// Blocks for `ms`, whatever the page writes.
void vantrelSleep(double ms);
}

// The kinds of record the page writes.
enum class InputKind { Click = 1, Toggle = 2, Close = 3, ErrorBoxClosed = 4, ExportScenario = 5 };
