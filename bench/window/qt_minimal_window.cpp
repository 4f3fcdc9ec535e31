// The plain Qt peer of the program's window at idle: a minimal window with a label that a
// 100 ms timer counts up, as the program's heartbeat does. Runs until it is ended.
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QLabel label("Label1");
    label.resize(688, 446);
    label.setWindowTitle("Qt peer");
    int count = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { label.setText(QString::number(++count)); });
    heartbeat.start(100);
    label.show();
    return QApplication::exec();
}
