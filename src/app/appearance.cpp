#include "app/appearance.h"
#include "text/text.h"

#include "app/appicon.h"
#include "app/languagechoice.h"
#include "print/symbolfont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace gsmalarm {

void setUpApplication()
{
    // The pages are laid out for a 9-point Song face; take a Simplified Chinese face at that size.
    const QStringList preferred = {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                   QStringLiteral("Droid Sans Fallback")};
    // Asked by name: listing the faces by writing system would look into every face installed.
    // A face installed under its name is taken as it is. One that is not may still be another
    // face's alias (SimSun standing for a Song face the system has), which hasFamily() finds by
    // asking fontconfig, a few milliseconds a name: asked only until a preferred face is found,
    // since the faces after it serve only for what it lacks, and the system's own fallback
    // serves for that as well.
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString &family : preferred) {
        if (installed.contains(family, Qt::CaseInsensitive) || (families.isEmpty() && QFontDatabase::hasFamily(family)))
            families << family;
    }
    if (families.isEmpty()) {
        const QStringList available = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (!available.isEmpty())
            families << available.first();
    }
    QFont font = QApplication::font();
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(12);
    QApplication::setFont(withDrawnSymbols(font));
    QApplication::setWindowIcon(applicationIcon());

    // Qt's own texts (OK, the file dialog, the text boxes' menu) in Simplified Chinese, unless the
    // window is in English.
    static QTranslator qtTexts;
    if (languageInUse() == Language::Chinese && qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

// A result as the result line shows it: on the lines its height holds, the last of them cut short
// when the text goes on (a result can name every page, or carry a whole port message). Lines break
// after a comma, an enumeration comma, a colon or a blank, never inside "第7页成功"; only a piece
// wider than the line is broken where it must. The tooltip has the whole text.
QString fittedText(const QLabel *label, const QString &text)
{
    const QRect room = label->contentsRect();
    const QFontMetrics metrics(label->font());
    const int lines = std::max(1, room.height() / std::max(1, metrics.lineSpacing()));
    const int width = std::max(1, room.width());
    static const QString breaksAfter = QStringLiteral("，、：；。 ,;:");
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        piece += c;
        if (breaksAfter.contains(c)) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    QStringList shown{QString()};
    for (const QString &next : pieces) {
        if (metrics.horizontalAdvance(shown.last() + next) <= width) {
            shown.last() += next;
            continue;
        }
        if (!shown.last().isEmpty())
            shown << QString();
        for (const QChar c : next) { // a piece wider than the line
            if (!shown.last().isEmpty() && metrics.horizontalAdvance(shown.last() + c) > width)
                shown << QString();
            shown.last() += c;
        }
    }
    if (shown.size() > lines) {
        const QString rest = QStringList(shown.mid(lines - 1)).join(QString());
        shown = shown.mid(0, lines - 1);
        shown << metrics.elidedText(rest, Qt::ElideRight, width);
    }
    return shown.join(QLatin1Char('\n'));
}

// The last widget of window's tab order that takes focus by the keyboard.
QWidget *lastFocusableWidget(QWidget *window)
{
    for (QWidget *widget = window->previousInFocusChain(); widget && widget != window; widget = widget->previousInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus)
            return widget;
    }
    return nullptr;
}

// Moves widget and what it holds that takes focus (built last, so at the end of the tab order)
// to follow after in the tab order (kept at the end without it). Returns the last of them, or
// after when none takes focus.
QWidget *placeInFocusChain(QWidget *widget, QWidget *after)
{
    QList<QWidget *> moved;
    QWidget *window = widget->window();
    for (QWidget *next = widget;; next = next->nextInFocusChain()) {
        if ((next == widget || widget->isAncestorOf(next)) && next->focusPolicy() != Qt::NoFocus)
            moved << next;
        if (next->nextInFocusChain() == window || next->nextInFocusChain() == widget)
            break;
    }
    if (after) {
        for (QWidget *next : std::as_const(moved)) {
            QWidget::setTabOrder(after, next);
            after = next;
        }
    }
    return moved.isEmpty() ? after : moved.last();
}

int CompactTabStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_TabBarTabHSpace)
        return 10;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace gsmalarm
