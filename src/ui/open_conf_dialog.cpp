/*
 * Offers the project names as a single-selection list and keeps the name on the current row in
 * Name_Conf, for the caller to read once the dialog is accepted. Each showing refills names_ and
 * the list together, so one row number indexes both. A change of row, by the user or by FormShow,
 * ends in ListBox1Click, the one place here that writes Name_Conf.
 */
#include "ui/open_conf_dialog.h"

#include "core/app/projects.h"
#include "ui/ui_text.h"

namespace qm::ui {

TFOpenConf::TFOpenConf(AppContext& context, QWidget* parent) : FirstShowDialog(parent), context_(context) {
  Set_Lang();
}

void TFOpenConf::Build() {
  Title = new TitleArea(this);
  L_List = new QLabel(this);
  ListBox1 = new QListWidget(this);
  Btn_OK = new QPushButton(this);
  Btn_Cancel = new QPushButton(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  Lay_Out_Field_Dialog(*this, Parts());
  setFixedSize(420, 380);

  connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
  // Enter (or a double-click) on a listed project opens it, as OK does.
  connect(ListBox1, &QListWidget::activated, this, [this] {
    if (!Name_Conf.empty()) accept();
  });
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Set_Lang();
}

void TFOpenConf::Set_Lang() {
  static constexpr FieldDialogTexts kTexts = {.caption = 200,
                                              .title_line = 201,
                                              .label = 202,
                                              .ok = 203,
                                              .cancel = 204,
                                              .field_hint = 205,
                                              .ok_hint = 206,
                                              .cancel_hint = 207};
  if (!Built()) {
    setWindowTitle(Ui_Text(context_.State, kTexts.caption));
    return;
  }
  Apply_Field_Dialog_Texts(*this, Parts(), kTexts, context_.State);
}

FieldDialogParts TFOpenConf::Parts() { return {*Title, *L_List, *ListBox1, *Btn_OK, *Btn_Cancel}; }

void TFOpenConf::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFOpenConf::FormShow() {
  names_ = List_Projects(context_.State.ProjectsDir);
  // Clearing and filling the list can move its current row, which would run ListBox1Click for rows
  // of a half-built list. With the signals blocked the handler is called once by hand below.
  const QSignalBlocker quiet(ListBox1);
  ListBox1->clear();
  for (const std::string& name : names_) ListBox1->addItem(QString::fromStdString(name));
  const int preselected = Preselect_Project(names_, context_.State);
  ListBox1->setCurrentRow(preselected);
  ListBox1Click(preselected);
  ListBox1->setFocus();
}

// Qt reports -1 when no row is current; that and any row past the end of names_ clear the name.
// With 3 names, rows 0 to 2 count as listed.
void TFOpenConf::ListBox1Click(int row) {
  const bool listed = row >= 0 && row < static_cast<int>(names_.size());
  Name_Conf = listed ? names_[static_cast<size_t>(row)] : std::string();
}

}  // namespace qm::ui
