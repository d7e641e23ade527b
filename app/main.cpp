#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tarnwick");
    QLabel window("Tarnwick");
    window.resize(713, 721);
    window.show();
    return QApplication::exec();
}
