#pragma once
// The slideshow button, drawn by itself: rounded corners, a dark outline, a
// light gradient face, a coloured ring under the mouse and a dotted focus
// rectangle. It clicks on a mouse release over it after a left press on it,
// and on the release of Space or Enter pressed while it has the focus.
// The caption is kept apart from QAbstractButton's text, so an "&" in it is
// shown as it is and never makes a keyboard shortcut.
#include <QAbstractButton>
#include <QString>

class TxpButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TxpButton(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString caption_;
};
