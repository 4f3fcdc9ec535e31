#include "VantrelIcon.h"

#include <QPixmap>

// The same picture the desktop entry installs, compiled in.
#include "packaging/vantrel.xpm"

QIcon vantrelIcon()
{
    return QIcon(QPixmap(vantrel_xpm));
}
