// The camera list view's model: shows the rows of a CCameraList (mode, name, address,
// port), and learns of every row change from the window as it applies the core's
// changes, so the view follows exactly. It keeps only the view's row count and each
// row's item data (its row index at insertion); the texts are read from the core list.
//
// A misplaced camera's row is tinted, its address written in red and every cell has a
// tooltip that says why (FlagText of app/main_texts.h). The flags are handed in by the window after
// list changes (SetFlags), so painting a row never computes them.
#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "camlist/address_check.h"
#include "camlist/camera_list.h"

class CCameraListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CCameraListModel(const CCameraList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void SetHeaders(const QStringList& headers);
    // The core list gained row nRow / lost row nRow / changed the texts of row nRow.
    void RowInserted(int nRow);
    void RowRemoved(int nRow);
    void RowRefreshed(int nRow);
    // The core list changed wholesale (many rows at once, or emptied). The flags are
    // cleared until the next SetFlags.
    void Reload();
    // The flags of every row, in row order (FlagCameras of the core list).
    void SetFlags(std::vector<CameraFlags> vecFlags);
    CameraFlags FlagsOf(int nRow) const;

private:
    const CCameraList& m_list;
    int m_nRows = 0;
    std::vector<int> m_vecItemData;
    std::vector<CameraFlags> m_vecFlags;  // one per row; rows added since SetFlags: none
    QStringList m_headers;
};
