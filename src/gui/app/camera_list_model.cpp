/*
 * Table model that shows a CCameraList in four columns. It keeps its own row count, one item-data
 * value per row and the rows' flags. RowInserted, RowRemoved and Reload keep these in step with
 * the list, while the cell texts are read from the list each time data() asks. Flags come in as
 * one whole vector through SetFlags. They drive a row's tooltip and tint and the red text of its
 * address cell.
 */
#include "gui/app/camera_list_model.h"

#include <QBrush>
#include <algorithm>
#include <numeric>

#include "app/main_texts.h"
#include "i18n/string_table.h"

namespace {

// A soft amber behind the row and the address in dark red: an icon would take room the
// address column does not have. The selection's colours cover both.
const QColor kFlagTint(255, 236, 190);
const QColor kFlagText(168, 0, 0);

// Either reason flags a row, and both look the same in the view.
bool Flagged(const CameraFlags& f) { return f.bOutsideSubnet || f.bAddressConflict; }

}  // namespace

CCameraListModel::CCameraListModel(const CCameraList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list) {}

int CCameraListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_nRows;
}

int CCameraListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant CCameraListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // Checks the model's own count and also the core list's size. A row the view still holds but
    // the list no longer has yields an empty value, not an out-of-range read.
    if (!index.isValid() || row >= m_nRows || size_t(row) >= m_list.Rows().size()) return {};
    // The item data is the index a row had when it was inserted, or its position at the last
    // Reload. Later inserts and removals do not renumber it: for rows holding 0, 1, 2, removing
    // row 0 leaves 1, 2.
    if (role == Qt::UserRole && index.column() == 0) return m_vecItemData[size_t(row)];
    if (role == Qt::ToolTipRole || role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        const CameraFlags f = FlagsOf(row);
        if (!Flagged(f)) return {};
        if (role == Qt::ToolTipRole) return QString::fromStdWString(FlagText(f));
        if (role == Qt::BackgroundRole) return QBrush(kFlagTint);
        // Only the address column gets the red text. The other columns keep the view's own colour.
        return index.column() == 2 ? QVariant(QBrush(kFlagText)) : QVariant();
    }
    if (role != Qt::DisplayRole) return {};
    const CameraRow& r = m_list.Rows()[size_t(row)];
    const std::wstring* texts[4] = {&r.strMode, &r.strName, &r.strIP, &r.strPort};
    // The column picks mode, name, address or port, in that order.
    return QString::fromStdWString(*texts[index.column()]);
}

QVariant CCameraListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // A section past the given headers shows no text.
    return section < m_headers.size() ? m_headers[section] : QVariant();
}

void CCameraListModel::SetHeaders(const QStringList& headers) {
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, 3);
}

void CCameraListModel::RowInserted(int nRow) {
    beginInsertRows({}, nRow, nRow);
    ++m_nRows;
    // The new row's item data is its insertion index, and the rows after it keep their old values.
    m_vecItemData.insert(m_vecItemData.begin() + nRow, nRow);
    // The flags vector can be shorter than the rows, because Reload empties it. A row inserted
    // past its end gets no entry and reads as unflagged through FlagsOf. A row inserted within it
    // gets default flags, so the later rows keep their own.
    if (size_t(nRow) <= m_vecFlags.size()) m_vecFlags.insert(m_vecFlags.begin() + nRow, {});
    endInsertRows();
}

void CCameraListModel::RowRemoved(int nRow) {
    beginRemoveRows({}, nRow, nRow);
    --m_nRows;
    m_vecItemData.erase(m_vecItemData.begin() + nRow);
    // An entry is removed only if the vector reaches that row.
    if (size_t(nRow) < m_vecFlags.size()) m_vecFlags.erase(m_vecFlags.begin() + nRow);
    endRemoveRows();
}

void CCameraListModel::RowRefreshed(int nRow) { emit dataChanged(index(nRow, 0), index(nRow, 3)); }

void CCameraListModel::Reload() {
    beginResetModel();
    m_nRows = m_list.Count();
    m_vecItemData.resize(size_t(m_nRows));
    // A reset renumbers the item data to 0 through n-1.
    std::iota(m_vecItemData.begin(), m_vecItemData.end(), 0);
    m_vecFlags.clear();
    endResetModel();
}

void CCameraListModel::SetFlags(std::vector<CameraFlags> vecFlags) {
    // Padded with default flags, or cut, to the model's row count, so each row is compared. If
    // rows 3 and 7 change, one notice covers rows 3 through 7.
    vecFlags.resize(size_t(m_nRows));
    // One notice for the span of rows whose flags changed: thousands of single notices
    // would cost more than the repaint of the visible rows they cause.
    int nFirst = -1, nLast = -1;
    for (int r = 0; r < m_nRows; ++r) {
        if (FlagsOf(r) == vecFlags[size_t(r)]) continue;
        if (nFirst < 0) nFirst = r;
        nLast = r;
    }
    m_vecFlags = std::move(vecFlags);
    if (nFirst >= 0) emit dataChanged(index(nFirst, 0), index(nLast, 3));
}

CameraFlags CCameraListModel::FlagsOf(int nRow) const {
    // A negative or out-of-range row, such as -1 for no selection, reads as unflagged.
    return nRow >= 0 && size_t(nRow) < m_vecFlags.size() ? m_vecFlags[size_t(nRow)] : CameraFlags{};
}
