#include "ui/open_conf_dialog.h"

#include <QVBoxLayout>

#include "core/app/projects.h"
#include "ui/dialog_buttons.h"
#include "ui/ui_text.h"

namespace qm::ui {

TFOpenConf::TFOpenConf(AppContext& context, QWidget* parent)
    : QDialog(parent),
      Title(new TitleArea(this)),
      L_List(new QLabel(this)),
      ListBox1(new QListWidget(this)),
      Btn_OK(new QPushButton(this)),
      Btn_Cancel(new QPushButton(this)),
      context_(context) {
  ListBox1->setObjectName("ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  L_List->setBuddy(ListBox1);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 10, 10, 10);
  body->addWidget(L_List);
  body->addWidget(ListBox1);
  body->addSpacing(10);
  body->addLayout(Dialog_Button_Row(*Btn_OK, *Btn_Cancel));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Title);
  layout->addLayout(body);
  setFixedSize(420, 380);

  connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Set_Lang();
}

void TFOpenConf::Set_Lang() {
  const ProgramState& state = context_.State;
  setWindowTitle(Ui_Text(state, 200));
  Title->Set_Line(Ui_Text(state, 201));
  L_List->setText(Ui_Text(state, 202));
  Btn_OK->setText(Ui_Text(state, 203));
  Btn_Cancel->setText(Ui_Text(state, 204));
  ListBox1->setToolTip(Ui_Text(state, 205));
  Btn_OK->setToolTip(Ui_Text(state, 206));
  Btn_Cancel->setToolTip(Ui_Text(state, 207));
}

void TFOpenConf::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFOpenConf::FormShow() {
  names_ = List_Projects(context_.State.ProjectsDir);
  const QSignalBlocker quiet(ListBox1);
  ListBox1->clear();
  for (const std::string& name : names_) ListBox1->addItem(QString::fromStdString(name));
  const int preselected = Preselect_Project(names_, context_.State);
  ListBox1->setCurrentRow(preselected);
  ListBox1Click(preselected);
  ListBox1->setFocus();
}

void TFOpenConf::ListBox1Click(int row) {
  const bool listed = row >= 0 && row < static_cast<int>(names_.size());
  Name_Conf = listed ? names_[static_cast<size_t>(row)] : std::string();
}

}  // namespace qm::ui
