#pragma once
// The styling component: once active, gives the window's toolbar edit boxes the
// flat look with a frame that lights up while the box is hot.
#include <QObject>

class TXPMenu : public QObject {
    Q_OBJECT
public:
    explicit TXPMenu(QObject* parent) : QObject(parent) {}
    // Restyles the controls of form that exist at this moment.
    void Activate(QWidget* form);
};
