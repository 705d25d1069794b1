#pragma once

#include <QString>

class DataSet;
class QWidget;

// A window that lists the prescriptions of a medical record (the record
// window's 相关处方). A prescription window opened from it tells it when a
// prescription has been saved to the history, as long as it is still open.
class PrescriptionSavedListener
{
public:
    virtual ~PrescriptionSavedListener() = default;
    virtual void prescriptionSaved() = 0;
};

// One opener per clinic window: the main window's menu items and toolbar
// buttons call these, and nothing else. Each makes its window anew, prepares
// it, dresses it in the current skin and shows it; it returns false when the
// window could not be made (the half-made window is then gone).
//
// Each opener is defined beside its window, with openMdiWindow<W>(...) or
// openModalWindow<W>(...) (clinic/common/MdiWindows.h).

// Modal windows, made per use.
bool OpenDrugCategoryEditor();   // 药品类别 (category class "中药"/"西药")
bool OpenRecipeCategoryEditor(); // 药方类别 (category class "药方库")
bool OpenUserAccounts();         // 用户列表

// MDI child windows; several of each may be open at once.
// The drug inventory, optionally positioned on a category and a drug (IDs as text).
bool OpenDrugInventory(const QString& categoryId = QString(), const QString& drugId = QString());
bool OpenDrugQuery(); // 药品库查询, not in selection mode
// The prescription library, optionally positioned on a category and a template.
bool OpenRecipeLibrary(const QString& categoryId = QString(), const QString& templateId = QString());
bool OpenRecipeLibraryQuery(); // 药方库查询, not in selection mode
bool OpenHistoryQuery();       // 历史药方查询, not in selection mode
// A new prescription, linked to a medical record when recordId is given.
// When listener is a PrescriptionSavedListener, it is told of each save to
// the history while it lives (the window holds it by QPointer).
bool OpenPrescriptionWriting(const QString& recordId = QString(), QWidget* listener = nullptr);
// A saved prescription (药方主表.ID) for changing.
bool OpenHistoricalPrescription(const QString& prescriptionId);
// A medical record (病历表.ID); an empty id starts a new record.
bool OpenMedicalRecord(const QString& recordId = QString());
// The record query; with a selection key it hands the chosen 病历表.ID (or
// "-1") back through SharedValues under that key.
bool OpenRecordQuery(const QString& selectionKey = QString());
bool OpenUsageStatistics();  // 用药统计
bool OpenReceiving();        // 进货: a new delivery
bool OpenStocktake();        // 盘点
bool OpenStockLedgerQuery(); // 库存流水查询
bool OpenReceiptQuery();     // 进货查询
// 库存提醒; with onlyWhenNeeded, opens only when it has something to list.
bool OpenStockReminder(bool onlyWhenNeeded = false);
bool OpenIncompatibilityRules(); // 配伍禁忌: the rules prescriptions are checked against

// The line sources of the prescription windows that need a picker: each
// shows its picker modally over parent and appends the chosen lines to the
// prescription's line set (appendPrescriptionLines). Nothing is added when
// the picker is cancelled.
void InsertPickedDrugs(QWidget* parent, DataSet& lines, const QString& kind); // kind "中药" or "西药"
void InsertFromLibrary(QWidget* parent, DataSet& lines);
