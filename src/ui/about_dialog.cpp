/*
 * Builds and fills the About box. The constructor sets only the window title; the widgets are made
 * by Build on the first showing, and Set_Lang then fills them, again at each later showing the
 * program asks for. Clicks on the logo and on the address meet in Label4Click, which hands the
 * home page to the web browser.
 */
#include "ui/about_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/app/version_check.h"
#include "ui/keyboard_access.h"
#include "ui/painted_icon.h"
#include "ui/ui_text.h"

namespace qm::ui {

namespace {

// The maker's logo, drawn rather than shipped: a badge in the highlight colour with a
// "V" and the maker's name beside it, drawn for each screen in the palette's colours.
constexpr QSizeF kLogoSize(180, 56);

// All coordinates lie in the 180 by 56 area of kLogoSize: the badge spans 2 to 54 and the name
// starts at 62, leaving a gap of 8.
void Draw_Maker_Logo(QPainter& painter, const QPalette& palette) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.color(QPalette::Highlight));
  painter.drawRoundedRect(QRectF(2, 2, 52, 52), 10, 10);

  QPainterPath letter;
  letter.moveTo(13, 14);
  letter.lineTo(28, 44);
  letter.lineTo(43, 14);
  painter.setPen(QPen(palette.color(QPalette::HighlightedText), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Without this the open path would be filled as a triangle with the highlight brush.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(letter);

  QFont name_font = painter.font();
  // Sized in pixels to stay in proportion to the badge; a point size would vary with the screen's
  // resolution.
  name_font.setPixelSize(26);
  name_font.setBold(true);
  painter.setFont(name_font);
  painter.setPen(palette.color(QPalette::WindowText));
  painter.drawText(QRectF(62, 0, 118, 56), Qt::AlignVCenter | Qt::AlignLeft, "Velkor");
}

// Works on its own copy of the font, which must be sized in points, since pointSizeF gives -1 for
// one sized in pixels. A 10 point font with factor 1.6 becomes 16 points.
QFont Bold(QFont font, double factor) {
  font.setPointSizeF(font.pointSizeF() * factor);
  font.setBold(true);
  return font;
}

}  // namespace

TFAbout::TFAbout(AppContext& context, QWidget* parent) : FirstShowDialog(parent), context_(context) { Set_Lang(); }

void TFAbout::Build() {
  Label1 = new QLabel(this);
  Label2 = new QLabel(this);
  Label6 = new QLabel(this);
  Label9 = new QLabel(this);
  Label3 = new QLabel(this);
  Label10 = new QLabel(this);
  Label8 = new QLabel(this);
  Label12 = new QLabel(this);
  Image2 = new QToolButton(this);
  Label4 = new QLabel(this);
  Btn_OK = new QPushButton(this);

  Label1->setFont(Bold(font(), 1.6));
  Label2->setFont(Bold(font(), 1.1));

  Image2->setIcon(Painted_Icon(Draw_Maker_Logo, kLogoSize));
  Image2->setIconSize(kLogoSize.toSize());
  Image2->setAutoRaise(true);
  Image2->setCursor(Qt::PointingHandCursor);
  Label4->setCursor(Qt::PointingHandCursor);
  Label4->setTextFormat(Qt::RichText);
  // The label then emits linkActivated instead of opening the link itself, so the click reaches
  // Label4Click.
  Label4->setOpenExternalLinks(false);

  auto* identity = new QGridLayout;
  identity->setHorizontalSpacing(8);
  identity->addWidget(Label6, 0, 0);
  identity->addWidget(Label9, 0, 1);
  identity->addWidget(Label3, 1, 0);
  identity->addWidget(Label10, 1, 1);
  identity->addWidget(Label8, 2, 0);
  identity->addWidget(Label12, 2, 1);
  identity->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Btn_OK);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addSpacing(12);
  layout->addLayout(identity);
  layout->addSpacing(12);
  layout->addWidget(Image2, 0, Qt::AlignLeft);
  layout->addWidget(Label4);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // The dialog keeps to its size hint, so it shrinks when the address label is hidden and the user
  // cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  Btn_OK->setDefault(true);

  connect(Image2, &QToolButton::clicked, this, &TFAbout::Label4Click);
  connect(Label4, &QLabel::linkActivated, this, &TFAbout::Label4Click);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  Set_Lang();
}

void TFAbout::Set_Lang() {
  setWindowTitle("Software Quillmere");
  // Until Build has run the widget pointers are null, and only the title can be set.
  if (!Built()) return;
  Label1->setText("Software Quillmere ");
  Label2->setText(QString::fromUtf8(kSoftwareDescription));
  Label6->setText("Software Code : ");
  Label9->setText(QString::fromUtf8(kSoftwareCode));
  Label3->setText("Version :");
  Label10->setText(QString::fromUtf8(kSoftwareVersion));
  Label8->setText("Document Code :");
  Label12->setText(QString::fromUtf8(kDocumentCode));
  Btn_OK->setText("OK");
  // The web address is the maker's web server; without one configured there is none to show.
  const QString address = QString::fromStdString(context_.State.MakerWebServer);
  Label4->setText(Link_Html(address, address));
  Label4->setVisible(!address.isEmpty());
  // The logo opens the same address: it says so on hover and to a screen reader, and
  // without an address it is a picture the keyboard passes by.
  Image2->setToolTip(address);
  Image2->setFocusPolicy(address.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
  Assign_Mnemonics(*this);
  Name_For_Screen_Readers(*this);
}

void TFAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, as when a minimised window is restored; they
  // leave the texts and the focus alone.
  if (event->spontaneous()) return;
  // The web server may have changed since the box was last open, so the address is read afresh.
  Set_Lang();
  Btn_OK->setFocus();
}

void TFAbout::Label4Click() {
  // The address is asked for at the click and not taken from the label, and an empty one opens
  // nothing.
  const std::string address = Home_Page_Address(context_.State);
  if (!address.empty()) context_.Web_Browser.Open_Url(address);
}

}  // namespace qm::ui
