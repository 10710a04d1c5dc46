/*
 * Builds a framed box once, a title row above a two-column grid, and afterwards refills only the
 * grid. The constructor ends by setting no lines, so the box has its "No picture" text from the
 * start, through the same path as later content. SetLines empties the grid, adds a row for each
 * fact and fits the box to the result.
 */
#include "view/information_panel.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Long folders and names are cut in their middle: the panel stays beside the
// picture. (No tooltips: the window's controls have none.)
constexpr int kTextWidth = 300;

// Reads the bytes as Qt reads file names, so a path among the facts shows as Qt would show it
// elsewhere.
QString Decoded(const std::string& text)
{
    return QFile::decodeName(QByteArray::fromStdString(text));
}

QLabel* NewLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Facts may hold characters that look like markup; set before the text, this shows them as
    // they are.
    label->setTextFormat(Qt::PlainText);
    // Measured in the font the label has now and cut once: the label keeps only the shortened
    // text. Text up to 300 pixels wide comes back whole.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, kTextWidth));
    return label;
}

}  // namespace

InformationPanel::InformationPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("InformationPanel"));
    setAccessibleName(QStringLiteral("Picture information"));
    // Neither the panel nor its close button takes the focus, so a click on them leaves the keys
    // where they were.
    setFocusPolicy(Qt::NoFocus);
    // Clicks here are the panel's: they neither drag the picture nor open its menu.
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_StyledBackground);
    // The first selector goes by the class name, so renaming the class would lose the background.
    // An alpha of 190 out of 255 lets about a quarter of the picture through.
    setStyleSheet(QStringLiteral("InformationPanel { background-color: rgba(0, 0, 0, 190); border-radius: 4px; }"
                                 "QLabel { color: white; }"
                                 "QToolButton { color: white; border: none; font-weight: bold; }"
                                 "QToolButton:hover { background-color: rgba(255, 255, 255, 60); }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 6, 10);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Picture information"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("InformationClose"));
    close_->setText(QStringLiteral("\u00D7"));
    close_->setAccessibleName(QStringLiteral("Close picture information"));
    close_->setFocusPolicy(Qt::NoFocus);
    connect(close_, &QToolButton::clicked, this, &InformationPanel::CloseClicked);
    top->addWidget(title);
    top->addStretch();
    top->addWidget(close_);
    layout->addLayout(top);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(2);
    layout->addLayout(grid_);
    SetLines({});
}

void InformationPanel::SetLines(const std::vector<FactLine>& lines)
{
    // Taking an item out of a layout does not delete its widget: without the first delete the old
    // labels would stay on the panel as its children, under the new ones.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (lines.empty())
        grid_->addWidget(NewLabel(QStringLiteral("No picture"), this), 0, 0);
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        QLabel* label = NewLabel(Decoded(lines[row].label), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setStyleSheet(QStringLiteral("color: #c8c8c8;"));
        grid_->addWidget(label, row, 0);
        grid_->addWidget(NewLabel(Decoded(lines[row].text), this), row, 1);
    }
    adjustSize();
}
