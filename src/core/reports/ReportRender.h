#pragma once
#include "ReportEngine.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPointF>

class QPainter;
class QPagedPaintDevice;

// Families tried in order for every report font, so Chinese text prints even
// when a template names a font the machine does not have.
QStringList ReportFontFallbacks();

// The font a report text prints in, at `pointSize` (the template's size,
// or less where the report shrinks it), with ReportFontFallbacks.
QFont ReportQFont(const ReportFont& f, double pointSize);

// Printed widths of texts in one report font, in millimetres: the width the
// renderer gives the text on paper, at any resolution.
class ReportTextMeter {
public:
    explicit ReportTextMeter(const ReportFont& f);
    // The text's own width, as laid out.
    double width(const QString& text) const;
    // The sum of its characters' widths, from a cache: cheap enough for
    // every row of a long list, and within a hair of width().
    double quickWidth(const QString& text);

private:
    QFont m_font;
    double m_mmPerPx;
    QHash<char16_t, double> m_chars;
};

// The paper for a report page of `mm`, without margins (the template has its
// own): a standard size by its name, turned for a landscape template; any
// other size, such as the 241 x 140 mm continuous form, as it is.
QPageLayout ReportPageLayout(const QSizeF& mm);

// Whether `data` is a picture a report can show (PNG, JPEG or SVG).
bool IsReportPicture(const QByteArray& data);

// Paints one prepared page; `pxPerMm` is device pixels per millimetre and
// `origin` the device position of the page's top left corner.
void PaintReportPage(QPainter& painter, const ReportPage& page, double pxPerMm, QPointF origin = {});

// The page as an image at the given resolution (white paper).
QImage RenderReportPage(ReportEngine& engine, int index, double pxPerMm);

// Paints pages [from, to] (0-based, inclusive) on a paged device (PDF writer
// or printer), one device page each, scaled down when the paper is smaller
// than the report page. Throws LxError when the device cannot be painted on.
void PaintReportOnDevice(ReportEngine& engine, QPagedPaintDevice& device, int from, int to);

// Writes `bytes` to `path` whole or not at all; a pipe or device
// (/dev/stdout) is written directly, every write checked. Throws LxError
// "<what>“<path>”无法写入：<reason>".
void WriteReportFile(const QString& path, const QByteArray& bytes, const QString& what);

// The files ExportReportPng writes for `pages` pages: `path` itself for one
// page, else its name numbered from 1 ("报表.png": "报表_1.png", "报表_2.png",
// …), in the same folder.
QStringList ReportPngFileNames(const QString& path, int pages);

// Writes every page as a PNG picture at `dpi` on white paper, each file
// whole or not at all. Returns the files written. Throws LxError naming the
// file that could not be written.
QStringList ExportReportPng(ReportEngine& engine, const QString& path, int dpi = 200);

// Writes the whole report as a PDF file with its fonts embedded. Throws
// LxError naming the file when it cannot be written.
void ExportReportPdf(ReportEngine& engine, const QString& path, const QString& title = QString());
