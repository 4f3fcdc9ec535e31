#include "WindowSizeHints.h"

#include <QWidget>
#include <QWindow>

void keepSizeHintsSound(QWidget& window)
{
    // It goes to the window itself, which winId() creates: QWidget::setBaseSize(0, 0) is taken
    // for the default and passes nothing on.
    window.winId();
    window.windowHandle()->setBaseSize(QSize(0, 0));
}
