// The program's icon, office towers: the application's, which every window of it shows.
#pragma once

#include <QIcon>

QIcon vantrelIcon();
