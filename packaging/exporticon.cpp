// Writes the window's icon as PNG files for the applications menu, so that the package carries
// the very picture the window draws. Usage: gsmalarm-exporticon SIZE FILE [SIZE FILE ...]
#include "app/appicon.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 2 != 0) {
        std::fputs("usage: gsmalarm-exporticon SIZE FILE [SIZE FILE ...]\n", stderr);
        return 2;
    }
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const int size = arguments.at(i).toInt();
        if (size < 16 || !gsmalarm::devicePicture(size).save(arguments.at(i + 1), "PNG")) {
            std::fprintf(stderr, "gsmalarm-exporticon: cannot write %s at %s pixels\n", qPrintable(arguments.at(i + 1)),
                         qPrintable(arguments.at(i)));
            return 1;
        }
    }
    return 0;
}
