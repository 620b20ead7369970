#pragma once

#include "PhidgetApi.h"

#include <QObject>

// The input board: opened at start-up, waited for up to 2000 ms; digital input 1 going to
// state 1 emits triggered() on the board library's thread.
class PhidgetInterface : public QObject {
    Q_OBJECT

public:
    PhidgetInterface();
    // Waits for a call of the input-change handler under way and admits none afterwards, before
    // anything of this object goes. Must not run inside a call of the handler.
    ~PhidgetInterface() override;

signals:
    void triggered();

private:
    PhidgetKitHandle interfaceKit = nullptr;
};
