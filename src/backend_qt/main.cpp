// Program entry: the whole GUI, Qt included, runs on the GUI thread, and the program ends
// with WinMain's result.
#include <QApplication>
#include <cstdio>

#include "QtBackend.h"
#include "VantrelIcon.h"
#include "loop/GuiThread.h"
#include "loop/TApplication.h"
#include "loop/WinMain.h"

int main(int argc, char** argv)
{
    int result = 1;
    try {
        GuiThread gui([&] {
            QApplication qt(argc, argv);
            QApplication::setWindowIcon(vantrelIcon());
            QtBackend backend;
            // Destroys the forms while the backend and Qt are still there.
            TApplication application(backend);
            result = WinMain(nullptr, nullptr, nullptr, 1);
        });
    } catch (const Exception& error) {
        std::fprintf(stderr, "Vantrel: %s\n", error.Message.c_str());
        return 1;
    }
    return result;
}
