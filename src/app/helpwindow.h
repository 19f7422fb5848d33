#pragma once

#include <QWidget>

namespace gsmalarm {

// Form4 "短信遥控设置帮助": the fixed help text of page 2, closed by its button or its close box.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    static QString helpText();
};

} // namespace gsmalarm
