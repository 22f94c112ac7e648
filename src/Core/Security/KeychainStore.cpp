// libsecret's GLib headers use names that Qt turns into macros; they come first.
#include <libsecret/secret.h>

#include "Core/Security/KeychainStore.h"

#include <memory>

namespace {

// One schema serves every item: two string attributes, service and account, which save, lookup and
// clear all match on; the entry with a nullptr name ends the attribute list.
const SecretSchema &itemSchema()
{
    // As a function-local static it is built once, with thread-safe initialization, and outlives
    // every libsecret call that is given its address.
    static const SecretSchema schema = {
        "com.quorvane.client.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return schema;
}

// Frees a GError when the owning pointer goes out of scope, including while an exception unwinds.
struct ErrorDeleter
{
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// Drops the SecretValue reference that secret_value_new or a lookup returned.
struct ValueDeleter
{
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

// A locked collection, a cancelled prompt and an unreachable Secret Service each get their own
// status. Any other domain or code, including other D-Bus errors, falls to
// errSecInternalComponent.
std::int32_t statusOf(const GError *error)
{
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        return KeychainStore::errSecInteractionNotAllowed;
    }
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED) {
        return KeychainStore::errSecUserCanceled;
    }
    if (error->domain == G_DBUS_ERROR &&
        (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
         error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND ||
         error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED || error->code == G_DBUS_ERROR_NO_SERVER)) {
        return KeychainStore::errSecNotAvailable;
    }
    return KeychainStore::errSecInternalComponent;
}

[[noreturn]] void throwFor(GError *rawError)
{
    // Takes ownership before throwing: the status is read first, then the GError is freed as the
    // exception leaves.
    const ErrorPtr error(rawError);
    throw KeychainError::unhandled(statusOf(error.get()));
}

} // namespace

// Every later save sends new items to this collection alias.
KeychainStore::KeychainStore(QString accessibility) : m_accessibility(std::move(accessibility)) {}

void KeychainStore::save(const QByteArray &data, const QString &service, const QString &account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    // The accessibility text is passed as the collection alias for the stored item.
    const QByteArray collection = m_accessibility.toUtf8();
    // The label is only what a keychain browser shows, for example "vpn: auth.user_id"; items are
    // found by their attributes, not by this label.
    const QByteArray label = (service + QStringLiteral(": ") + account).toUtf8();
    // Held in a ValuePtr so the reference is dropped on every exit, whether the function returns
    // or throws.
    const ValuePtr value(secret_value_new(data.constData(), data.size(), "application/octet-stream"));
    GError *error = nullptr;
    // Replaces an item with the same attributes in the collection instead of adding a second one.
    if (!secret_password_store_binary_sync(&itemSchema(), collection.constData(), label.constData(),
                                           value.get(), nullptr, &error, "service", serviceText.constData(),
                                           "account", accountText.constData(), nullptr)) {
        if (error) {
            throwFor(error);
        }
        // A false result with no GError must still not pass as success.
        throw KeychainError::unhandled(errSecInternalComponent);
    }
}

std::optional<QByteArray> KeychainStore::load(const QString &service, const QString &account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError *error = nullptr;
    // No collection is passed here, so unlike save the lookup is not tied to m_accessibility.
    const ValuePtr value(secret_password_lookup_binary_sync(&itemSchema(), nullptr, &error, "service",
                                                            serviceText.constData(), "account",
                                                            accountText.constData(), nullptr));
    // The error is checked before the value, so that a failed lookup is not read as an absent
    // entry.
    if (error) {
        throwFor(error);
    }
    if (!value) {
        return std::nullopt;
    }
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    // A null pointer is accepted only with length 0; null with a nonzero length is treated as
    // unreadable data.
    if (!bytes && length > 0) {
        throw KeychainError::unexpectedData();
    }
    // The bytes are copied into the QByteArray before value's reference is dropped on return; with
    // length 0 the result is empty.
    return QByteArray(bytes, static_cast<qsizetype>(length));
}

void KeychainStore::remove(const QString &service, const QString &account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError *error = nullptr;
    // False without an error means there was nothing to remove.
    secret_password_clear_sync(&itemSchema(), nullptr, &error, "service", serviceText.constData(), "account",
                               accountText.constData(), nullptr);
    // The boolean result is ignored: only a GError is a failure. This keeps the interface's rule
    // that removing an absent entry is no error.
    if (error) {
        throwFor(error);
    }
}
