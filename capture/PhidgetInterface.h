#pragma once

#include <QObject>

// The input board: opened at start-up, waited for up to 2000 ms; digital input 1 going to
// state 1 emits triggered() on the board library's thread.
class PhidgetInterface : public QObject {
    Q_OBJECT

public:
    PhidgetInterface();
    ~PhidgetInterface() override;

signals:
    void triggered();
};
