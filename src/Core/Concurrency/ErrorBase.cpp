/*
 * Builds each error's what() text from description() once per object under a once_flag, and turns
 * any exception_ptr into text, giving an empty string for null.
 */
#include "Core/Concurrency/ErrorBase.h"

const char *ErrorBase::what() const noexcept
{
    std::call_once(m_whatOnce, [this] { m_what = description().toUtf8(); });
    return m_what.constData();
}

QString describeException(const std::exception_ptr &error)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const ErrorBase &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}
