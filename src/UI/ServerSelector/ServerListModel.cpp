/*
 * Keeps the selector's list model in step with four inputs: each setter stores its input and calls
 * update, which builds the wanted rows (the automatic row, then the ranked servers) and brings
 * m_rows to them in four passes. Removal runs first so every row left is wanted; moving then puts
 * those rows in the wanted relative order, so insertion can place each new run at its wanted
 * index; refreshing runs last, when m_rows and the target line up index by index. Each pass emits
 * its own fine-grained signals, so views keep their delegates across updates.
 */
#include "UI/ServerSelector/ServerListModel.h"

#include "Core/Utilities/OutsideText.h"
#include "UI/ServerSelector/ServerPresentation.h"
#include "UI/ServerSelector/ServerSelectorTexts.h"

#include <algorithm>
#include <map>

namespace {

QVariant colorOf(const std::optional<IndicatorColor> &color)
{
    // No colour becomes an invalid QColor, the same value the automatic row gives for its colour
    // roles.
    return color ? IndicatorColors::value(*color) : QColor();
}

bool containsKey(const std::set<std::pair<QString, int>> &keys, const std::pair<QString, int> &key)
{
    return keys.find(key) != keys.end();
}

} // namespace

ServerListModel::ServerListModel(QObject *parent) : QAbstractListModel(parent) {}

void ServerListModel::setServers(QList<ServerWithSample> servers)
{
    // An unchanged value costs nothing visible: update then finds no difference and emits nothing.
    m_servers = std::move(servers);
    update();
}

void ServerListModel::setPreferredServerID(const QString &preferredServerID)
{
    m_preferredServerID = preferredServerID;
    update();
}

void ServerListModel::setRecommendedServerID(const std::optional<QString> &recommendedServerID)
{
    m_recommendedServerID = recommendedServerID;
    update();
}

void ServerListModel::setLanguage(AppLanguage language)
{
    m_language = language;
    update();
}

std::vector<ServerListModel::Entry> ServerListModel::targetEntries() const
{
    std::vector<Entry> entries;
    // With no servers the target is empty, so update removes every row, the automatic row
    // included.
    if (m_servers.isEmpty()) {
        return entries;
    }
    // The automatic row is selected exactly when no server is preferred and shows its badge
    // whenever any recommended id is set, whichever id it is.
    entries.push_back({Key(QString(), -1), Row{std::nullopt, std::nullopt, m_preferredServerID.isEmpty(),
                                               m_recommendedServerID.has_value(), m_language}});
    std::map<QString, int> seen;
    for (const ServerWithSample &ranked : ServerSelector::rankedServers(m_servers)) {
        // The first row with a given id gets occurrence 0 and the next 1, so duplicate ids still
        // have distinct keys; the ranking decides which duplicate gets which count.
        const int occurrence = seen[ranked.server.id]++;
        entries.push_back(
            {Key(ranked.server.id, occurrence),
             Row{ranked.server, ranked.sample, ranked.server.id == m_preferredServerID, false, m_language}});
    }
    return entries;
}

void ServerListModel::update()
{
    // Taken before the passes so countChanged fires at most once per update, even when rows are
    // both removed and inserted.
    const int before = count();
    const std::vector<Entry> target = targetEntries();
    std::set<Key> targetKeys;
    for (const Entry &entry : target) {
        targetKeys.insert(entry.key);
    }
    removeRowsNotIn(targetKeys);
    moveRowsIntoOrder(target);
    insertNewRows(target);
    refreshChangedRows(target);
    if (count() != before) {
        emit countChanged();
    }
}

void ServerListModel::removeRowsNotIn(const std::set<Key> &keys)
{
    // Walking from the end keeps the indexes of rows not yet visited unchanged; with rows A B C D
    // and only A and D wanted, B and C go in one removal of rows 1 to 2.
    for (int last = count() - 1; last >= 0; --last) {
        if (containsKey(keys, m_rows[last].key)) {
            continue;
        }
        int first = last;
        while (first > 0 && !containsKey(keys, m_rows[first - 1].key)) {
            --first;
        }
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        // The loop's decrement then resumes just above the removed run.
        last = first;
    }
}

void ServerListModel::moveRowsIntoOrder(const std::vector<Entry> &target)
{
    // Every remaining row is in the target; walking the target in order, each row that is out of place
    // moves up to where it belongs, so rows already in order never move.
    int position = 0;
    for (const Entry &wanted : target) {
        // The search starts at position because every row before it is already in place.
        const auto found = std::find_if(m_rows.begin() + position, m_rows.end(),
                                        [&](const Entry &entry) { return entry.key == wanted.key; });
        // A wanted key not yet present is left for insertNewRows and does not use up a position.
        if (found == m_rows.end()) {
            continue;
        }
        const int from = static_cast<int>(found - m_rows.begin());
        if (from != position) {
            // With rows C A B and target A B C, A moves from 1 to 0, giving A C B, then B moves
            // from 2 to 1, and C is already in place.
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), position);
            std::rotate(m_rows.begin() + position, found, found + 1);
            endMoveRows();
        }
        ++position;
    }
}

void ServerListModel::insertNewRows(const std::vector<Entry> &target)
{
    // After moving, the present rows are in target order, so each missing run is inserted at its
    // target index: rows auto Z with target auto X Y Z get X and Y inserted at 1 to 2.
    std::set<Key> present;
    for (const Entry &entry : m_rows) {
        present.insert(entry.key);
    }
    const int total = static_cast<int>(target.size());
    for (int first = 0; first < total; ++first) {
        if (containsKey(present, target[first].key)) {
            continue;
        }
        int last = first;
        while (last + 1 < total && !containsKey(present, target[last + 1].key)) {
            ++last;
        }
        beginInsertRows(QModelIndex(), first, last);
        // Inserted entries already carry their target rows, so the refresh pass finds them
        // unchanged.
        m_rows.insert(m_rows.begin() + first, target.begin() + first, target.begin() + last + 1);
        endInsertRows();
        first = last;
    }
}

void ServerListModel::refreshChangedRows(const std::vector<Entry> &target)
{
    // Row counts and keys now match the target index by index, which makes target[first] valid for
    // every row; each run of changed rows gets one dataChanged with no role list, so every role of
    // those rows is read again.
    const int total = count();
    for (int first = 0; first < total; ++first) {
        if (m_rows[first].row == target[first].row) {
            continue;
        }
        int last = first;
        while (last + 1 < total && !(m_rows[last + 1].row == target[last + 1].row)) {
            ++last;
        }
        for (int i = first; i <= last; ++i) {
            m_rows[i].row = target[i].row;
        }
        emit dataChanged(index(first), index(last));
        first = last;
    }
}

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no index has children.
    return parent.isValid() ? 0 : count();
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    // An index from another model or out of range gets an invalid QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row &row = m_rows[index.row()].row;
    // These two roles apply to both kinds of row, so they are answered before the split.
    if (role == isAutoRole) {
        return !row.server.has_value();
    }
    if (role == selectedRole) {
        return row.selected;
    }
    return row.server ? serverRowData(row, role) : autoRowData(row, role);
}

QVariant ServerListModel::autoRowData(const Row &row, int role) const
{
    switch (role) {
    case nameRole:
        return ServerSelectorTexts::autoTitle(row.language);
    case subtitleRole:
        return ServerSelectorTexts::autoSubtitle(row.language);
    case recommendedTextRole:
        return row.recommended ? ServerSelectorTexts::recommended(row.language) : QString();
    // Server-only roles get an empty value of their type (an invalid colour or an empty string)
    // rather than an invalid QVariant.
    case healthColorRole:
    case pingColorRole:
        return QColor();
    case serverIdRole:
    case regionRole:
    case healthTextRole:
    case healthTooltipRole:
    case pingTextRole:
        return QString();
    default:
        return {};
    }
}

QVariant ServerListModel::serverRowData(const Row &row, int role) const
{
    const ServerSummary &server = *row.server;
    switch (role) {
    case serverIdRole:
        return server.id;
    case nameRole:
        // The name comes from the service and is shown without bidirectional controls.
        return OutsideText::withoutBidiControls(server.name);
    case regionRole:
        return ServerSelector::regionLabel(server.region);
    case subtitleRole:
        return ServerSelector::protocolDisplay(server.protocolKind);
    case recommendedTextRole:
        return QString();
    case healthTextRole:
        // Unknown health has no label, so the text is empty and healthColorRole is an invalid
        // colour.
        return ServerSelector::healthLabel(server.healthStatus, row.language).value_or(QString());
    case healthColorRole:
        return colorOf(ServerSelector::healthColor(server.healthStatus));
    case healthTooltipRole:
        return ServerSelector::healthTooltip(server.cpuPct, server.memPct, row.language);
    case pingTextRole:
        return ServerSelector::pingLabel(row.sample, row.language);
    case pingColorRole:
        return colorOf(ServerSelector::pingColor(row.sample));
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    // These names are the role names QML delegates bind to; each must stay paired with its Role.
    return {
        {isAutoRole, "isAuto"},
        {serverIdRole, "serverId"},
        {nameRole, "name"},
        {regionRole, "region"},
        {subtitleRole, "subtitle"},
        {recommendedTextRole, "recommendedText"},
        {healthTextRole, "healthText"},
        {healthColorRole, "healthColor"},
        {healthTooltipRole, "healthTooltip"},
        {pingTextRole, "pingText"},
        {pingColorRole, "pingColor"},
        {selectedRole, "selected"},
    };
}
