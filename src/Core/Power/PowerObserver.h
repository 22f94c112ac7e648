#pragma once

#include "Platform/PowerSource.h"

#include <QObject>

#include <memory>
#include <vector>

// Turns the machine's sleep and wake into signals on the main thread.
class PowerObserver : public QObject
{
    Q_OBJECT

public:
    explicit PowerObserver(std::shared_ptr<PowerSource> source = PowerSource::shared(),
                           QObject *parent = nullptr);
    // Removes every registration.
    ~PowerObserver() override;

    // Registers for sleep and wake; does nothing while registrations are held.
    void start();

signals:
    void willSleep();
    void didWake();

private:
    std::shared_ptr<PowerSource> m_source;
    std::vector<PowerSource::Token> m_observers;
};
