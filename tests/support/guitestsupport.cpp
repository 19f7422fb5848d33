/*
 * Closes the modal message boxes that window tests run into, and supplies the main for their
 * binaries. A timer looks for the active modal box, records it in messages and then presses a
 * button, while titles and texts read that record in order of appearance. It works only while an
 * event loop turns, which a box run modally does itself.
 */
#include "guitestsupport.h"

#include <QAbstractButton>

namespace gsmalarm {

MessageCatcher::MessageCatcher()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Recorded before the click, since closing the box lets the code that waits on it go on
        // and destroy it.
        messages.push_back({box->windowTitle(), box->text(), box->icon(), int(box->buttons().size()), box->informativeText(),
                            box->parentWidget()});
        // A box without OK is still closed, so that a wait never hangs on it; the test sees it in messages.
        if (QAbstractButton *chosen = box->button(answer))
            chosen->click();
        else if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    m_timer.start(20);
}

QStringList MessageCatcher::titles() const
{
    QStringList titles;
    for (const Message &message : messages)
        titles << message.title;
    return titles;
}

QStringList MessageCatcher::texts() const
{
    QStringList texts;
    for (const Message &message : messages)
        texts << message.text;
    return texts;
}

int runWindowTests(int argc, char **argv)
{
    bool listing = false;
    // Looked for before InitGoogleTest, which takes the flags it knows out of argv.
    for (int index = 1; index < argc; ++index)
        listing = listing || QByteArray(argv[index]).startsWith("--gtest_list_tests");
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    setUpApplication();
    return RUN_ALL_TESTS();
}

} // namespace gsmalarm
