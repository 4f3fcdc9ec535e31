// The plain Qt peer of the program's window with the same controls: five buttons, two check
// boxes, a label and a list, at the geometry and in the font the program's form gives them,
// written as a plain Qt program would write them. A 100 ms timer counts the label up, as the
// program's heartbeat does. Runs until it is ended.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

void fillWithButtonFace(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

void addButton(QWidget* parent, const char* caption, QRect bounds)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(bounds);
}

void addCheckBox(QWidget* parent, const char* caption, QRect bounds)
{
    auto* checkBox = new QCheckBox(caption, parent);
    checkBox->setGeometry(bounds);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QWidget window;
    window.setWindowTitle("Qt peer with the same controls");
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferFullHinting);
    window.setFont(font);
    fillWithButtonFace(window);
    window.setGeometry(205, 191, 688, 446);

    auto* panel = new QFrame(&window);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    fillWithButtonFace(*panel);
    panel->setGeometry(0, 0, 688, 67);
    auto* label = new QLabel("Label1", panel);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(14, 10, 32, 13);
    auto* first = new QPushButton("Timer ON", panel);
    first->setGeometry(60, 37, 113, 25);
    addButton(panel, "Timer OFF", {190, 37, 113, 25});
    addCheckBox(panel, "Using Application->ProcessMessage() in for loop", {60, 8, 259, 17});
    addButton(panel, "Close()", {332, 37, 133, 25});
    addButton(panel, "Application->Terminate()", {482, 37, 175, 25});
    addCheckBox(panel, "Using Sleep(10) in while loop", {332, 8, 283, 17});
    addButton(panel, "SaveLog", {582, 4, 75, 25});

    auto* list = new QListWidget(&window);
    list->setUniformItemSizes(true);
    list->setGeometry(0, 67, 688, 379);

    int count = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { label->setText(QString::number(++count)); });
    heartbeat.start(100);
    window.show();
    first->setFocus();
    return QApplication::exec();
}
