#include "App/LoginItemService.h"

XdgAutostartLoginItemService::XdgAutostartLoginItemService(QString autostartDirectory, QString executable)
    : m_directory(std::move(autostartDirectory)), m_executable(std::move(executable))
{}

LoginItemService::Status XdgAutostartLoginItemService::status() const
{
    return Status::notRegistered;
}

void XdgAutostartLoginItemService::registerItem() {}

void XdgAutostartLoginItemService::unregisterItem() {}
