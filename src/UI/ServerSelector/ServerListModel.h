#pragma once

#include "App/AppLanguage.h"
#include "UI/ServerSelector/ServerRanking.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

// The selector's rows: the automatic row, then the servers in ranking order; no rows at all while the
// service has sent no servers. Every input change re-ranks, and the view hears only what changed (row
// changes, moves, insertions, removals; never a reset), so the prober's batches and the pointer's hover
// do not rebuild the list.
class ServerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ServerSelectorSource")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // true on the automatic row.
        isAutoRole = Qt::UserRole + 1,
        // The server's id; empty on the automatic row.
        serverIdRole,
        // The server's name, or the automatic row's title.
        nameRole,
        // The region chip's text; empty without a region.
        regionRole,
        // The line under the name: the protocol, or the automatic row's description.
        subtitleRole,
        // The automatic row's recommendation badge; empty when the service recommended nothing.
        recommendedTextRole,
        // The health badge; empty text (and an invalid colour) when the row has no badge.
        healthTextRole,
        healthColorRole,
        healthTooltipRole,
        // The latency pill; empty on the automatic row.
        pingTextRole,
        pingColorRole,
        // The row's radio is on.
        selectedRole,
    };

    explicit ServerListModel(QObject *parent = nullptr);

    // In the service's order, each with the prober's sample for it.
    void setServers(QList<ServerWithSample> servers);
    // Empty means automatic.
    void setPreferredServerID(const QString &preferredServerID);
    void setRecommendedServerID(const std::optional<QString> &recommendedServerID);
    void setLanguage(AppLanguage language);

    int count() const { return static_cast<int>(m_rows.size()); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // What a row shows; a row is told to redraw exactly when this changes.
    struct Row
    {
        // None on the automatic row.
        std::optional<ServerSummary> server;
        std::optional<PingService::Sample> sample;
        bool selected = false;
        bool recommended = false;
        AppLanguage language = AppLanguage::system;
        bool operator==(const Row &) const = default;
    };
    // A row's identity across updates: the server's id and which of equal ids it is; the automatic row
    // is the only one with a negative count.
    using Key = std::pair<QString, int>;
    struct Entry
    {
        Key key;
        Row row;
    };

    std::vector<Entry> targetEntries() const;
    void update();
    void removeRowsNotIn(const std::set<Key> &keys);
    void moveRowsIntoOrder(const std::vector<Entry> &target);
    void insertNewRows(const std::vector<Entry> &target);
    void refreshChangedRows(const std::vector<Entry> &target);
    QVariant autoRowData(const Row &row, int role) const;
    QVariant serverRowData(const Row &row, int role) const;

    QList<ServerWithSample> m_servers;
    QString m_preferredServerID;
    std::optional<QString> m_recommendedServerID;
    AppLanguage m_language = AppLanguage::system;
    std::vector<Entry> m_rows;
};
