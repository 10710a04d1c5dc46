#include "platform/controls/message_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

// A QMessageBox that wraps its text at half the screen's width and stands in
// the middle of the screen. QMessageBox would size the box to limits of its own
// at every layout request; here it sizes the box once, when shown, and the box
// is then fitted to the text before the window appears.
class ErrorMessageBox : public QMessageBox {
public:
    ErrorMessageBox(QWidget* parent, const QString& text)
        : QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::NoButton, parent)
    {
        setObjectName(QStringLiteral("ErrorMessageDialog"));
        setTextFormat(Qt::PlainText);
        QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        setDefaultButton(ok);
        setEscapeButton(ok);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            return QDialog::event(event);
        return QMessageBox::event(event);
    }

    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        FitText();
        QRect frame = frameGeometry();
        frame.moveCenter(Screen()->geometry().center());
        move(frame.topLeft());
    }

private:
    QScreen* Screen() const { return parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen(); }

    void FitText()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label)
            return;
        const int halfScreen = Screen()->geometry().width() / 2;
        const QFontMetrics metrics = label->fontMetrics();
        const int lineWidth = metrics.boundingRect(QRect(), 0, text()).width();
        const int wrappedWidth = metrics.boundingRect(QRect(0, 0, halfScreen, 0), Qt::TextWordWrap, text()).width();
        // A word longer than half the screen cannot wrap there: QMessageBox's
        // own sizing, which breaks such a word, stays.
        if (wrappedWidth > halfScreen)
            return;
        const bool wrap = lineWidth > halfScreen;
        label->setWordWrap(wrap);
        label->setMinimumWidth(wrap ? wrappedWidth : 0);
        layout()->activate();
        const QSize minimum = layout()->totalMinimumSize();
        const int height =
            layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(minimum.width()) : minimum.height();
        setFixedSize(minimum.width(), height);
    }
};

}  // namespace

void ShowErrorMessageDialog(QWidget* parent, const QString& text)
{
    ErrorMessageBox box(parent, text);
    box.exec();
}
