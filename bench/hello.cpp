// The yardstick of gsmalarmctl's start-up: a program on Qt's core library alone that answers
// --version as gsmalarmctl does (an application object, a command-line parser).
#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hello"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GSMALARM_VERSION));
    QCommandLineParser parser;
    parser.addVersionOption();
    parser.process(app);
    return 0;
}
