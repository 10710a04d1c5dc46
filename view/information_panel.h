#pragma once
// The picture information panel's face: a semi-opaque box over the right edge of
// the picture, its title with a close button, and a label and text for each fact
// ("No picture" without one). Where it sits and what it shows is the caller's.
#include "platform/facts/fact_lines.h"

#include <QFrame>

#include <vector>

class QGridLayout;
class QToolButton;

class InformationPanel : public QFrame {
    Q_OBJECT
public:
    explicit InformationPanel(QWidget* parent);

    // No lines: "No picture".
    void SetLines(const std::vector<FactLine>& lines);

signals:
    void CloseClicked();

private:
    QGridLayout* grid_;
    QToolButton* close_;
};
