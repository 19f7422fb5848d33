// gsmalarm: the settings window.
#include "app/mainwindow.h"
#include "app/screenshots.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gsmalarm"));
    QApplication::setApplicationVersion(QStringLiteral(GSMALARM_VERSION));
    gsmalarm::setUpApplication();

    const QStringList arguments = QApplication::arguments();
    const qsizetype screenshots = arguments.indexOf(QStringLiteral("--screenshots"));
    if (screenshots > 0)
        return gsmalarm::renderScreenshots(arguments.value(screenshots + 1, QStringLiteral("docs/screenshots")));

    gsmalarm::MainWindow window;
    // The exit tab ends the program even if a window of ours is still up.
    QObject::connect(&window, &gsmalarm::MainWindow::exitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
