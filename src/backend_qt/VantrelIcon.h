// The program's icon, office towers, for the application and its window.
#pragma once

#include <QIcon>

QIcon vantrelIcon();
