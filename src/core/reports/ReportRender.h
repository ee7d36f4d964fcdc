#pragma once
#include "ReportEngine.h"

#include <QImage>
#include <QPageLayout>
#include <QPointF>

class QPainter;
class QPagedPaintDevice;

// Families tried in order for every report font, so Chinese text prints even
// when a template names a font the machine does not have.
QStringList ReportFontFallbacks();

// The paper for a report page of `mm`, without margins (the template has its
// own): a standard size by its name, turned for a landscape template; any
// other size, such as the 241 x 140 mm continuous form, as it is.
QPageLayout ReportPageLayout(const QSizeF& mm);

// Paints one prepared page; `pxPerMm` is device pixels per millimetre and
// `origin` the device position of the page's top left corner.
void PaintReportPage(QPainter& painter, const ReportPage& page, double pxPerMm, QPointF origin = {});

// The page as an image at the given resolution (white paper).
QImage RenderReportPage(ReportEngine& engine, int index, double pxPerMm);

// Paints pages [from, to] (0-based, inclusive) on a paged device (PDF writer
// or printer), one device page each, scaled down when the paper is smaller
// than the report page. Throws LxError when the device cannot be painted on.
void PaintReportOnDevice(ReportEngine& engine, QPagedPaintDevice& device, int from, int to);

// Writes the whole report as a PDF file with its fonts embedded. Throws
// LxError naming the file when it cannot be written.
void ExportReportPdf(ReportEngine& engine, const QString& path, const QString& title = QString());
