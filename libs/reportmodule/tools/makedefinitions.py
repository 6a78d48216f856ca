#!/usr/bin/env python3
"""Writes the report definitions of the catalogue that share one layout
(a page header with the report's heading and column captions, the filters,
the lines, totals and "Page N of M") into ../_45BK/. The price lists
(_45BK_9/10/11), the media, clerk and group summary (_45BK_6) and the
exception sales (_45BK_16) are kept by hand. Run it after changing a report
here; the files it writes are the ones the build ships."""

import os
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', '_45BK')

HEADER = [('01StrOrvane', 781), ('02StrReportHeader', None), ('03StrPrintDate', 783), ('04StrFilters', 848),
          ('05StrReportingPeriod', 849), ('06StartDate', ''), ('07EndDate', ''), ('08StrReportTotals', 795),
          ('09StrPage', 850), ('10StrOf', 851)]

# ---------------------------------------------------------------- queries

SALE_JOINS = '''LEFT JOIN "tblLocation" l ON l."ID" = h."LocationID" LEFT JOIN "Clerks" k ON k."ID" = h."ClerkID"
  LEFT JOIN "tblTill" t ON t."ID" = h."TillID"'''
SALE_COLUMNS = '''h."ID" AS "tblSaleHeader.ID", h."DateTime" AS "tblSaleHeader.DateTime", h."SaleID" AS "tblSaleHeader.SaleID",
  h."TillID" AS "tblTill.ID", COALESCE(t."Description", 'Till ' || h."TillID") AS "tblTill.Description",
  h."LocationID" AS "tblLocation.ID", COALESCE(l."Description", '') AS "tblLocation.Description",
  h."ClerkID" AS "Clerks.ID", COALESCE(k."Name", '') AS "Clerks.Name",
  h."MemberID" AS "tblSaleHeader.MemberID", h."AccountID" AS "tblSaleHeader.AccountID",
  CAST(strftime('%H', h."DateTime") AS INTEGER) AS "tblSaleHeader.Hour", date(h."DateTime") AS "tblSaleHeader.SaleDate",
  CAST(strftime('%w', h."DateTime") AS INTEGER) AS "tblSaleHeader.WeekDay"'''

# One row per media line of a sale; FirstOfSale is 1 on the sale's first
# media line, so its sum counts the sales.
MEDIA_QUERY = '''SELECT ''' + SALE_COLUMNS + ''',
  m."ID" AS "tblSaleMedia.ID", m."MediaID" AS "tblSaleMedia.MediaID", m."Amount" AS "tblSaleMedia.Amount",
  COALESCE(d."Description", 'Media ' || m."MediaID") AS "tblMedia.Description",
  CASE WHEN m."ID" = (SELECT MIN(m2."ID") FROM "tblSaleMedia" m2 WHERE m2."SaleID" = m."SaleID") THEN 1 ELSE 0 END AS "tblSaleMedia.FirstOfSale"
FROM "tblSaleMedia" m JOIN "tblSaleHeader" h ON h."ID" = m."SaleID" LEFT JOIN "tblMedia" d ON d."ID" = m."MediaID"
  ''' + SALE_JOINS

# One row per sold item, with its PLU, category, group and cost (cost is
# hundredths per unit).
ITEM_COLUMNS = SALE_COLUMNS + ''',
  i."ID" AS "tblSaleItems.ID", i."SaleID" AS "tblSaleItems.SaleID", i."PLU" AS "tblSaleItems.PLU", i."Quantity" AS "tblSaleItems.Quantity",
  i."LinePrice" AS "tblSaleItems.LinePrice", i."PriceLevel" AS "tblPLV.ID", COALESCE(v."Description", 'Level ' || i."PriceLevel") AS "tblPLV.Description",
  COALESCE(p."Description", i."StringPLU", '') AS "tblPLU.Description", COALESCE(p."Cost", 0) AS "tblPLU.Cost",
  COALESCE(p."Cost", 0) * i."Quantity" AS "tblSaleItems.Cost",
  COALESCE(c."ID", 0) AS "tblCategory.ID", COALESCE(c."Description", '') AS "tblCategory.Description", COALESCE(c."Instruction", 0) AS "tblCategory.Instruction"'''
ITEM_FROM = '''FROM "tblSaleItems" i JOIN "tblSaleHeader" h ON h."ID" = i."SaleID"
  LEFT JOIN "tblPLU" p ON p."ID" = i."PLU" LEFT JOIN "tblCategory" c ON c."ID" = p."CategoryID"
  LEFT JOIN "tblPLV" v ON v."ID" = i."PriceLevel"
  ''' + SALE_JOINS
ITEM_QUERY = 'SELECT ' + ITEM_COLUMNS + '\n' + ITEM_FROM


# A sale's tax is kept as its tax media lines: 65488 to 65495 the tax added
# to the prices, 65496 to 65503 the tax the prices include. Counted once,
# on the sale's first item, the items' sums give a sale's total without tax
# and with it; per item there is no tax to tell (the tables keep none).
def sale_tax(first, last):
    return ('(SELECT COALESCE(SUM(x."Amount"), 0) FROM "tblSaleMedia" x WHERE x."SaleID" = i."SaleID" '
            'AND x."MediaID" BETWEEN %d AND %d)' % (first, last))


FIRST_ITEM = 'i."ID" = (SELECT MIN(i2."ID") FROM "tblSaleItems" i2 WHERE i2."SaleID" = i."SaleID")'
TAXED_ITEM_COLUMNS = ''',
  i."LinePrice" - CASE WHEN %s THEN %s ELSE 0 END AS "tblSaleItems.LinePriceTaxExc",
  i."LinePrice" + CASE WHEN %s THEN %s ELSE 0 END AS "tblSaleItems.LinePriceTaxInc"''' % (
    FIRST_ITEM, sale_tax(65496, 65503), FIRST_ITEM, sale_tax(65488, 65495))
TAXED_ITEM_QUERY = 'SELECT ' + ITEM_COLUMNS + TAXED_ITEM_COLUMNS + '\n' + ITEM_FROM


def with_tax(caption, tax):
    return "=Caption({@%s}) + ' (' + Caption({@%s}) + ')'" % (caption, tax)
FAMILY_QUERY = ('SELECT ' + ITEM_COLUMNS + ''',
  f."ID" AS "tblStockFamily.ID", COALESCE(f."Name", '') AS "tblStockFamily.Name"
''' + ITEM_FROM + '''
  JOIN "tblPLUFamily" pf ON pf."PLUID" = i."PLU" JOIN "tblStockFamily" f ON f."ID" = pf."FamilyID"''')

WEEKDAYS = [('Monday', 1), ('Tuesday', 2), ('Wednesday', 3), ('Thursday', 4), ('Friday', 5), ('Saturday', 6),
            ('Sunday', 0)]


def per_weekday(expr, name):
    return ',\n  '.join('CASE WHEN CAST(strftime(\'%%w\', h."DateTime") AS INTEGER) = %d THEN %s ELSE 0 END AS "%s.%s"'
                        % (n, expr, name, day) for day, n in WEEKDAYS)


ACCOUNT_COLUMNS = '''cu."ID" AS "tblCustomer.ID", COALESCE(cu."Name", '') AS "tblCustomer.Name", COALESCE(cu."PhoneH", '') AS "tblCustomer.PhoneH",
  COALESCE(cu."PhoneW", '') AS "tblCustomer.PhoneW", COALESCE(cu."Address", '') AS "tblCustomer.Address", cu."MemberID" AS "tblCustomer.MemberID",
  COALESCE(cu."Limit", 0) AS "tblCustomer.Limit", COALESCE(cu."Balance", 0) AS "tblCustomer.Balance",
  COALESCE(cu."Points", 0) AS "tblCustomer.Points",
  COALESCE(mt."ID", 0) AS "tblMemberType.ID", COALESCE(mt."Name", '') AS "tblMemberType.Name"'''
SALE_TOTAL = '(SELECT COALESCE(SUM(s."LinePrice"), 0) FROM "tblSaleItems" s WHERE s."SaleID" = h."ID")'


def plv_case(param):
    return 'CASE %s %s END' % (param, ' '.join('WHEN %d THEN p."PLV%d"' % (n, n) for n in range(1, 51)))


# ---------------------------------------------------------------- layout

def money(expr):
    return dict(v=expr, al='right', dec=2, scale=0.01)


def num(expr, dec=None):
    d = dict(v=expr, al='right')
    if dec is not None:
        d['dec'] = dec
    return d


def share(part, whole):
    """A percentage: part of whole."""
    return dict(v='(%s) / (%s) * 100' % (part, whole), al='right', dec=2)


def a(s):
    return escape(s, {'"': '&quot;'})


class Report:
    def __init__(self, name, comment, title, captions, query, tables, landscape=False):
        self.name, self.comment, self.title = name, comment, title
        self.captions = captions
        self.query, self.tables = query, tables
        self.width = 770 if landscape else 523
        self.landscape = landscape
        self.fields = [('tblSaleHeader.DateTime', 'datetime')]
        self.formulas = []
        self.selection = None
        self.groups, self.sorts = [], []
        self.columns = []
        self.line = 'detail'
        self.line_suppress = None
        self.group_headers = {}
        self.group_footers = {}
        self.totals = []
        self.footer = []
        self.header = 'standard'
        self.filter_default = "''"
        self.line_kind = 'groupfooter'
        self.detail = None

    def col(self, caption, weight, spec):
        if isinstance(spec, str):
            spec = dict(v=spec)
        self.columns.append((caption, weight, spec))

    def positions(self):
        total = sum(w for _, w, _ in self.columns)
        x, out = 0.0, []
        for caption, w, spec in self.columns:
            width = round(self.width * w / total, 1)
            out.append((round(x, 1), width, caption, spec))
            x += width
        return out

    def write(self):
        L = []
        L.append('<?xml version="1.0" encoding="UTF-8"?>')
        L.append('<!-- %s -->' % self.comment)
        L.append('<report format="corvix-report" version="1">')
        L.append('  <page size="A4" orientation="%s" margin="36"/>' % ('landscape' if self.landscape else 'portrait'))
        L.append('  <tables>%s</tables>' % ''.join('<table name="%s"/>' % t for t in self.tables))
        L.append('  <query><![CDATA[%s]]></query>' % self.query)
        L.append('  <fields>')
        for n, k in self.fields:
            L.append('    <field name="%s" type="%s"/>' % (n, k))
        L.append('  </fields>')
        if self.selection is not None:
            L.append('  <selection>%s</selection>' % escape(self.selection))
        if self.header == 'standard':
            for n, v in HEADER:
                v = self.title if v is None else v
                L.append('  <formula name="%s">%s</formula>' % (n, '' if v == '' else 'ToNumber(%d)' % v))
        for n, v in self.captions:
            L.append('  <formula name="%s">ToNumber(%d)</formula>' % (n, v))
        L.append('  <formula name="FilterString">%s</formula>' % escape(self.filter_default))
        for n, v in self.formulas:
            L.append('  <formula name="%s">%s</formula>' % (n, escape(v)))
        for g in self.groups:
            L.append('  <group by="%s"/>' % a(g))
        for key, desc in self.sorts:
            L.append('  <sort by="%s"%s/>' % (a(key), ' order="descending"' if desc else ''))
        W = self.width
        if self.header == 'standard':
            org, head, printed, filters, period, start, end, page, of = (
                '01StrOrvane', '02StrReportHeader', '03StrPrintDate', '04StrFilters', '05StrReportingPeriod',
                '06StartDate', '07EndDate', '09StrPage', '10StrOf')
        else:
            org, head, printed, filters, period, start, end, page, of = (
                '01StrOrvane', '02StrReportHeader', '03StrPrintDate', '10StrFilters', '11StrReportingPeriod',
                '12StartDate', '13EndDate', '14StrPage', '15StrOf')
        L.append('  <section kind="pageheader" height="78">')
        L.append('    <caption x="0" y="0" width="%d" height="12" size="8">{@%s}</caption>' % (W, org))
        L.append('    <caption x="0" y="12" width="%d" height="22" size="15" bold="true">{@%s}</caption>' % (W, head))
        L.append("    <field x=\"0\" y=\"34\" width=\"%d\" height=\"12\" size=\"8\">Caption({@%s}) + ': ' + ToText(PrintDate)</field>" % (W, printed))
        L.append("    <field x=\"0\" y=\"46\" width=\"%d\" height=\"12\" size=\"8\">Caption({@%s}) + ': ' + ToText({@%s}) + ' - ' + ToText({@%s})</field>" % (W, period, start, end))
        for x, w, caption, spec in self.positions():
            if caption is None:
                continue
            al = spec.get('al', 'left')
            if caption.startswith('='):
                L.append('    <field x="%s" y="62" width="%s" height="12" size="7" bold="true" align="%s">%s</field>' % (x, w, al, escape(caption[1:])))
            else:
                L.append('    <caption x="%s" y="62" width="%s" height="12" size="7" bold="true" align="%s">{@%s}</caption>' % (x, w, al, caption))
        L.append('    <line x="0" y="76" width="%d" height="0"/>' % W)
        L.append('  </section>')
        L.append('  <section kind="reportheader" height="44">')
        L.append('    <caption x="0" y="2" width="80" height="12" size="8" bold="true">{@%s}</caption>' % filters)
        L.append('    <field x="80" y="2" width="%d" height="40" size="8">{@FilterString}</field>' % (W - 80))
        L.append('  </section>')
        L.append('  <section kind="pagefooter" height="16">')
        L.append('    <line x="0" y="0" width="%d" height="0"/>' % W)
        L.append("    <field x=\"0\" y=\"2\" width=\"%d\" height=\"12\" size=\"8\" align=\"right\">Caption({@%s}) + ' ' + ToText(PageNumber) + ' ' + Caption({@%s}) + ' ' + ToText(TotalPageCount)</field>" % (W, page, of))
        L.append('  </section>')
        for level in sorted(self.group_headers):
            height, elements = self.group_headers[level]
            L.append('  <section kind="groupheader" group="%d" height="%d">' % (level, height))
            L.extend('    ' + e for e in elements)
            L.append('  </section>')
        if self.columns:
            kind = self.line if self.line == 'detail' else '%s" group="%d' % (self.line_kind, self.line)
            sup = ' suppress="%s"' % a(self.line_suppress) if self.line_suppress else ''
            L.append('  <section kind="%s" height="12"%s>' % (kind, sup))
            for x, w, caption, spec in self.positions():
                L.append('    ' + element(x, 0, w, spec))
            L.append('  </section>')
        if self.detail:
            L.append('  <section kind="detail" height="11">')
            L.extend('    ' + e for e in self.detail)
            L.append('  </section>')
        for level in sorted(self.group_footers):
            height, elements = self.group_footers[level]
            L.append('  <section kind="groupfooter" group="%d" height="%d">' % (level, height))
            L.extend('    ' + e for e in elements)
            L.append('  </section>')
        if self.totals or self.footer:
            L.append('  <section kind="reportfooter" height="%d">' % (18 + 12 * max(0, len(self.footer) - 1)))
            if self.totals:
                L.append('    <line x="0" y="1" width="%d" height="0"/>' % W)
                L.append('    <caption x="0" y="3" width="150" height="12" size="8" bold="true">{@08StrReportTotals}</caption>'
                         if self.header == 'standard' else '')
                pos = self.positions()
                for index, spec in self.totals:
                    x, w, _, _ = pos[index]
                    spec = dict(spec)
                    spec['bold'] = True
                    L.append('    ' + element(x, 3, w, spec))
            for e in self.footer:
                L.append('    ' + e)
            L.append('  </section>')
        L.append('</report>')
        with open(os.path.join(OUT, self.name), 'w') as f:
            f.write('\n'.join(l for l in L if l != '') + '\n')


def element(x, y, w, spec, h=12):
    attrs = 'x="%s" y="%s" width="%s" height="%s" size="%s"' % (x, y, w, h, spec.get('size', 7))
    if spec.get('al', 'left') != 'left':
        attrs += ' align="%s"' % spec['al']
    if spec.get('bold'):
        attrs += ' bold="true"'
    if 'dec' in spec:
        attrs += ' decimals="%d"' % spec['dec']
    if 'scale' in spec:
        attrs += ' scale="%s"' % spec['scale']
    if spec.get('sup'):
        attrs += ' suppress="%s"' % a(spec['sup'])
    return '<field %s>%s</field>' % (attrs, escape(spec['v']))


def band(text_formula, size=8, y=2, height=14, bold=True, x=0, w=523):
    return '<field x="%s" y="%s" width="%s" height="%s" size="%s"%s>%s</field>' % (
        x, y, w, height - 2, size, ' bold="true"' if bold else '', escape(text_formula))


def caption_band(caption, value, w=523):
    return [band("Caption({@%s}) + ': ' + ToText(%s)" % (caption, value), w=w)]


# ---------------------------------------------------------------- reports

def hourly(name, comment, by_location):
    caps = [('11StrHourlyRange', 835), ('12StrSaleCount', 823), ('13StrAverageSaleValue', 824), ('14StrSales', 825),
            ('15StrPercentTotalSales', 826)]
    if by_location:
        caps.append(('16StrLocation', 836))
    r = Report(name, comment, 834, caps, MEDIA_QUERY, ['tblSaleHeader', 'tblSaleMedia', 'tblLocation'])
    r.fields += [('tblLocation.ID', 'number'), ('tblSaleMedia.MediaID', 'number')]
    hour = '{tblSaleHeader.Hour}'
    key = hour
    if by_location:
        r.groups = ['{tblLocation.ID}', '{@HourKey}']
        r.formulas.append(('HourKey', "ToText({tblLocation.ID}) + '/' + ToText({tblSaleHeader.Hour})"))
        r.group_headers[1] = (16, caption_band('16StrLocation', '{tblLocation.Description}'))
        key = '{@HourKey}'
        r.line = 2
    else:
        r.groups = [hour]
        r.line = 1
        r.filter_default = "'Locations - <ALL Consolidated>'"
    r.col('11StrHourlyRange', 3, "ToText({tblSaleHeader.Hour}) + ':00 - ' + ToText({tblSaleHeader.Hour} + 1) + ':00'")
    r.col('12StrSaleCount', 2, num('Sum({tblSaleMedia.FirstOfSale}, %s)' % key))
    r.col('13StrAverageSaleValue', 2, dict(v='Sum({tblSaleMedia.Amount}, %s) / Sum({tblSaleMedia.FirstOfSale}, %s)' % (key, key), al='right', dec=2, scale=0.01))
    r.col('14StrSales', 2, money('Sum({tblSaleMedia.Amount}, %s)' % key))
    r.col('15StrPercentTotalSales', 2, share('Sum({tblSaleMedia.Amount}, %s)' % key, 'Sum({tblSaleMedia.Amount})'))
    r.totals = [(1, num('Sum({tblSaleMedia.FirstOfSale})')), (3, money('Sum({tblSaleMedia.Amount})'))]
    return r


def build():
    reports = []
    # FilterString of the consolidated file is its own (the report leaves it).
    r = hourly('_45BK_1.bkr', 'Average hourly sales, every location together: sales counted and taken per hour of the day. Amounts are hundredths.', False)
    reports.append(r)
    reports.append(hourly('_45BK_2.bkr', 'Average hourly sales per location. Amounts are hundredths.', True))

    r = Report('_45BK_3.bkr', 'Average sales per day: sales counted and taken per trading date. Amounts are hundredths.', 821,
               [('11StrSaleDate', 822), ('12StrSaleCount', 823), ('13StrAverageSaleValue', 824), ('14StrSales', 825),
                ('15StrPercentTotalSales', 826)], MEDIA_QUERY, ['tblSaleHeader', 'tblSaleMedia'])
    r.fields += [('tblSaleMedia.MediaID', 'number')]
    r.groups = ['{tblSaleHeader.SaleDate}']
    r.line = 1
    k = '{tblSaleHeader.SaleDate}'
    r.col('11StrSaleDate', 3, k)
    r.col('12StrSaleCount', 2, num('Sum({tblSaleMedia.FirstOfSale}, %s)' % k))
    r.col('13StrAverageSaleValue', 2, dict(v='Sum({tblSaleMedia.Amount}, %s) / Sum({tblSaleMedia.FirstOfSale}, %s)' % (k, k), al='right', dec=2, scale=0.01))
    r.col('14StrSales', 2, money('Sum({tblSaleMedia.Amount}, %s)' % k))
    r.col('15StrPercentTotalSales', 2, share('Sum({tblSaleMedia.Amount}, %s)' % k, 'Sum({tblSaleMedia.Amount})'))
    r.totals = [(1, num('Sum({tblSaleMedia.FirstOfSale})')), (3, money('Sum({tblSaleMedia.Amount})'))]
    reports.append(r)

    q = '''SELECT cd."ID" AS "tblClerkClockData.ID", cd."DateTime" AS "tblClerkClockData.DateTime", cd."ClerkID" AS "Clerks.ID",
  COALESCE(k."Name", 'Clerk ' || cd."ClerkID") AS "Clerks.Name",
  (SELECT MIN(o."DateTime") FROM "tblClerkClockData" o WHERE o."ClerkID" = cd."ClerkID" AND o."Type" <> 0 AND o."DateTime" > cd."DateTime") AS "tblClerkClockData.ClockOff",
  ROUND((julianday((SELECT MIN(o."DateTime") FROM "tblClerkClockData" o WHERE o."ClerkID" = cd."ClerkID" AND o."Type" <> 0 AND o."DateTime" > cd."DateTime")) - julianday(cd."DateTime")) * 1440) AS "tblClerkClockData.Minutes"
FROM "tblClerkClockData" cd LEFT JOIN "Clerks" k ON k."ID" = cd."ClerkID" WHERE cd."Type" = 0'''
    r = Report('_45BK_4.bkr', 'Clerk clock-on: each clock-on of the period with the minutes to the clerk\'s next clock-off (none while still on), and each clerk\'s total.', 869,
               [('11StrClerk', 867), ('12StrMinutes', 868)], q, ['tblClerkClockData', 'Clerks'])
    r.fields = [('tblClerkClockData.DateTime', 'datetime'), ('tblClerkClockData.ClockOff', 'datetime'), ('Clerks.ID', 'number'),
                ('tblClerkClockData.Minutes', 'number')]
    r.groups = ['{Clerks.ID}']
    r.sorts = [('{tblClerkClockData.DateTime}', False)]
    r.group_headers[1] = (16, caption_band('11StrClerk', '{Clerks.Name}'))
    r.col(None, 1, '')
    r.col(None, 3, 'ToText({tblClerkClockData.DateTime})')
    r.col(None, 3, 'ToText({tblClerkClockData.ClockOff})')
    r.col('12StrMinutes', 2, num('{tblClerkClockData.Minutes}'))
    r.group_footers[1] = (14, [element(0, 0, 523, dict(v='Sum({tblClerkClockData.Minutes}, {Clerks.ID})', al='right', bold=True))])
    r.totals = [(3, num('Sum({tblClerkClockData.Minutes})'))]
    reports.append(r)

    r = Report('_45BK_7.bkr', 'PLU hourly sales: per hour of the day, the sales of each PLU. Amounts are hundredths.', 796,
               [('11StrPLU', 784), ('12StrDescription', 785), ('13StrTotalSales', 793), ('14StrCategory', 789)],
               ITEM_QUERY, ['tblSaleHeader', 'tblSaleItems', 'tblPLU', 'tblCategory'])
    r.fields += [('tblCategory.ID', 'number'), ('tblSaleItems.PLU', 'number')]
    r.formulas.append(('PLUKey', "ToText({tblSaleHeader.Hour}) + '/' + ToText({tblSaleItems.PLU})"))
    r.groups = ['{tblSaleHeader.Hour}', '{tblSaleItems.PLU}']
    r.line = 2
    r.group_headers[1] = (16, [band("ToText({tblSaleHeader.Hour}) + ':00 - ' + ToText({tblSaleHeader.Hour} + 1) + ':00'")])
    r.col('11StrPLU', 1, num('{tblSaleItems.PLU}'))
    r.col('12StrDescription', 4, '{tblPLU.Description}')
    r.col('14StrCategory', 3, '{tblCategory.Description}')
    r.col('13StrTotalSales', 2, money('Sum({tblSaleItems.LinePrice}, {@PLUKey})'))
    r.group_footers[1] = (14, [element(0, 0, 523, dict(money('Sum({tblSaleItems.LinePrice}, {tblSaleHeader.Hour})'), bold=True))])
    r.totals = [(3, money('Sum({tblSaleItems.LinePrice})'))]
    reports.append(r)

    r = Report('_45BK_8.bkr', 'PLU sales by price level: per price level, each PLU\'s quantity, cost, sales and margin. Amounts are hundredths; with CostMode 1 the cost is the PLU\'s cost times the quantity.', 790,
               [('11StrPLU', 784), ('12StrDescription', 785), ('13StrQuantity', 791), ('14StrTotalCost', 792),
                ('15StrTotalSales', 793), ('16StrMargin', 794), ('17StrPriceLevel', 787), ('18StrCategory', 789),
                ('19StrTaxExc', 923), ('20StrTaxInc', 924)], ITEM_QUERY,
               ['tblSaleHeader', 'tblSaleItems', 'tblPLU', 'tblPLV', 'tblLocation', 'tblCategory'], landscape=True)
    r.fields += [('tblLocation.ID', 'number'), ('tblPLV.ID', 'number'), ('tblSaleItems.PLU', 'number')]
    r.formulas += [('CostMode', 'ToNumber(1)'), ('Key', "ToText({tblPLV.ID}) + '/' + ToText({tblSaleItems.PLU})"),
                   ('Cost', '{tblSaleItems.Cost} * {@CostMode}')]
    r.groups = ['{tblPLV.ID}', '{tblSaleItems.PLU}']
    r.line = 2
    r.group_headers[1] = (16, caption_band('17StrPriceLevel', '{tblPLV.Description}', 770))
    k = '{@Key}'
    r.col('11StrPLU', 1, num('{tblSaleItems.PLU}'))
    r.col('12StrDescription', 4, '{tblPLU.Description}')
    r.col('18StrCategory', 3, '{tblCategory.Description}')
    r.col('13StrQuantity', 1.5, num('Sum({tblSaleItems.Quantity}, %s)' % k))
    r.col('14StrTotalCost', 2, money('Sum({@Cost}, %s)' % k))
    # The line prices include the tax they were sold with; a PLU's tax is
    # kept nowhere, so no figure without it is shown.
    r.col(with_tax('15StrTotalSales', '20StrTaxInc'), 2, money('Sum({tblSaleItems.LinePrice}, %s)' % k))
    r.col('16StrMargin', 1.5, share('Sum({tblSaleItems.LinePrice}, %s) - Sum({@Cost}, %s)' % (k, k), 'Sum({tblSaleItems.LinePrice}, %s)' % k))
    r.totals = [(3, num('Sum({tblSaleItems.Quantity})')), (4, money('Sum({@Cost})')), (5, money('Sum({tblSaleItems.LinePrice})'))]
    reports.append(r)

    r = Report('_45BK_13.bkr', 'PLU family sales by clerk: per clerk and stock family, each PLU (DetailNumber 1) or the family totals only (2). Amounts are hundredths.', 880,
               [('11StrID', 866), ('12StrDescription', 785), ('13StrQuantity', 791), ('14StrTotalCost', 792),
                ('15StrTotalSales', 793), ('16StrMargin', 794), ('17StrPercentOfTotal', 826), ('18StrClerk', 867),
                ('19StrFamily', 898)], FAMILY_QUERY,
               ['tblSaleHeader', 'tblSaleItems', 'tblPLU', 'Clerks', 'tblStockFamily', 'tblPLUFamily'], landscape=True)
    r.fields += [('Clerks.ID', 'number'), ('tblStockFamily.ID', 'number'), ('tblSaleItems.PLU', 'number')]
    r.formulas += [('DetailNumber', 'ToNumber(1)'),
                   ('FamilyKey', "ToText({Clerks.ID}) + '/' + ToText({tblStockFamily.ID})"),
                   ('Key', "{@FamilyKey} + '/' + ToText({tblSaleItems.PLU})")]
    r.groups = ['{Clerks.ID}', '{@FamilyKey}', '{tblSaleItems.PLU}']
    r.line = 3
    r.line_suppress = '{@DetailNumber} = 2'
    r.group_headers[1] = (16, caption_band('18StrClerk', '{Clerks.Name}', 770))
    r.group_headers[2] = (14, [band("Caption({@19StrFamily}) + ': ' + {tblStockFamily.Name}", size=7, x=20, w=750)])
    k = '{@Key}'
    r.col('11StrID', 1, num('{tblSaleItems.PLU}'))
    r.col('12StrDescription', 4, '{tblPLU.Description}')
    r.col('13StrQuantity', 1.5, num('Sum({tblSaleItems.Quantity}, %s)' % k))
    r.col('14StrTotalCost', 2, money('Sum({tblSaleItems.Cost}, %s)' % k))
    r.col('15StrTotalSales', 2, money('Sum({tblSaleItems.LinePrice}, %s)' % k))
    r.col('16StrMargin', 1.5, share('Sum({tblSaleItems.LinePrice}, %s) - Sum({tblSaleItems.Cost}, %s)' % (k, k), 'Sum({tblSaleItems.LinePrice}, %s)' % k))
    r.col('17StrPercentOfTotal', 1.5, share('Sum({tblSaleItems.LinePrice}, %s)' % k, 'Sum({tblSaleItems.LinePrice})'))
    r.group_footers[2] = (14, [band("Caption({@19StrFamily}) + ' ' + {tblStockFamily.Name}", size=7, x=20, w=300),
                               element(0, 2, 770, dict(money('Sum({tblSaleItems.LinePrice}, {@FamilyKey})'), bold=True))])
    r.totals = [(4, money('Sum({tblSaleItems.LinePrice})'))]
    reports.append(r)

    r = Report('_45BK_14a.bkr', 'Location sales comparison: sales counted and taken per location. Amounts are hundredths.', 881,
               [('11StrLocation', 846), ('12StrSaleCount', 823), ('13StrAverageSaleValue', 824), ('14StrSales', 825),
                ('15StrPercentTotalSales', 826)], MEDIA_QUERY, ['tblSaleHeader', 'tblSaleMedia', 'tblLocation'])
    r.fields += [('tblLocation.ID', 'number'), ('tblSaleMedia.MediaID', 'number')]
    r.groups = ['{tblLocation.ID}']
    r.line = 1
    k = '{tblLocation.ID}'
    r.col('11StrLocation', 3, '{tblLocation.Description}')
    r.col('12StrSaleCount', 2, num('Sum({tblSaleMedia.FirstOfSale}, %s)' % k))
    r.col('13StrAverageSaleValue', 2, dict(v='Sum({tblSaleMedia.Amount}, %s) / Sum({tblSaleMedia.FirstOfSale}, %s)' % (k, k), al='right', dec=2, scale=0.01))
    r.col('14StrSales', 2, money('Sum({tblSaleMedia.Amount}, %s)' % k))
    r.col('15StrPercentTotalSales', 2, share('Sum({tblSaleMedia.Amount}, %s)' % k, 'Sum({tblSaleMedia.Amount})'))
    r.totals = [(1, num('Sum({tblSaleMedia.FirstOfSale})')), (3, money('Sum({tblSaleMedia.Amount})'))]
    reports.append(r)

    r = Report('_45BK_14b.bkr', 'Location sales comparison as a chart: the sales of each location as bars. Amounts are hundredths.', 881,
               [('11StrLocation', 846)], MEDIA_QUERY, ['tblSaleHeader', 'tblSaleMedia', 'tblLocation'])
    r.fields += [('tblLocation.ID', 'number'), ('tblSaleMedia.MediaID', 'number')]
    r.footer = ['<chart x="0" y="4" width="523" height="360" kind="bar" category="{tblLocation.Description}" value="{tblSaleMedia.Amount}" scale="0.01" title="Caption({@11StrLocation})"/>']
    reports.append(r)

    for name, detailed in (('_45BK_15b.bkr', True), ('_45BK_15a.bkr', False)):
        caps = ([('11StrLocation', 846), ('12StrSaleNumber', 951), ('13StrDateTime', 902), ('14StrClerk', 867),
                 ('15StrAccount', 903), ('16StrMember', 904), ('17StrSaleTotal', 793), ('18StrTaxExc', 923),
                 ('19StrTaxInc', 924)] if detailed else
                [('11StrSaleNumber', 951), ('12StrDateTime', 902), ('13StrClerk', 867), ('14StrAccount', 903),
                 ('15StrMember', 904), ('16StrSaleTotal', 793), ('17StrLocation', 846), ('18StrTaxExc', 923),
                 ('19StrTaxInc', 924)])
        r = Report(name, 'Audit %s: every sale of the period%s. Amounts are hundredths.' % (
            'detailed' if detailed else 'summary', ' with its items' if detailed else ', one line each'), 882, caps,
            TAXED_ITEM_QUERY, ['tblSaleHeader', 'tblSaleItems', 'tblSaleMedia', 'tblLocation', 'Clerks'], landscape=True)
        r.fields += [('tblLocation.ID', 'number'), ('tblSaleItems.SaleID', 'number')]
        cap = dict(caps)
        loc = '11StrLocation' if detailed else '17StrLocation'
        cols = [(loc, 3, '{tblLocation.Description}'), (('12StrSaleNumber' if detailed else '11StrSaleNumber'), 1.5, num('{tblSaleHeader.SaleID}')),
                (('13StrDateTime' if detailed else '12StrDateTime'), 3, 'ToText({tblSaleHeader.DateTime})'),
                (('14StrClerk' if detailed else '13StrClerk'), 2.5, '{Clerks.Name}'),
                (('15StrAccount' if detailed else '14StrAccount'), 1.2, num('{tblSaleHeader.AccountID}')),
                (('16StrMember' if detailed else '15StrMember'), 1.2, num('{tblSaleHeader.MemberID}')),
                (with_tax('17StrSaleTotal' if detailed else '16StrSaleTotal', '18StrTaxExc'), 2,
                 money('Sum({tblSaleItems.LinePriceTaxExc}, {tblSaleItems.SaleID})')),
                (with_tax('17StrSaleTotal' if detailed else '16StrSaleTotal', '19StrTaxInc'), 2,
                 money('Sum({tblSaleItems.LinePriceTaxInc}, {tblSaleItems.SaleID})'))]
        if not detailed:
            cols = cols[1:] + cols[:1]
        for c in cols:
            r.col(*c)
        r.sorts = [('{tblSaleHeader.DateTime}', False)]
        if detailed:
            r.groups = ['{tblLocation.ID}', '{tblSaleItems.SaleID}']
            r.group_headers[1] = (16, caption_band('11StrLocation', '{tblLocation.Description}', 770))
            # The sale's line heads its items.
            r.line = 2
            r.line_kind = 'groupheader'
            r.detail = [element(300, 0, 40, num('{tblSaleItems.PLU}')), element(345, 0, 200, dict(v='{tblPLU.Description}')),
                        element(545, 0, 60, num('{tblSaleItems.Quantity}')), element(605, 0, 80, money('{tblSaleItems.LinePrice}'))]
            r.group_footers[2] = (4, [])
        else:
            r.groups = ['{tblSaleItems.SaleID}']
            r.line = 1
        first = 6 if detailed else 5
        r.totals = [(first, money('Sum({tblSaleItems.LinePriceTaxExc})')),
                    (first + 1, money('Sum({tblSaleItems.LinePriceTaxInc})'))]
        reports.append(r)

    q = '''SELECT k."ID" AS "Clerks.ID", COALESCE(k."Name", '') AS "Clerks.Name",
  (SELECT COALESCE(SUM(m."Amount"), 0) FROM "tblSaleMedia" m JOIN "tblSaleHeader" h ON h."ID" = m."SaleID"
     WHERE h."ClerkID" = k."ID" AND h."DateTime" >= :PeriodStart AND h."DateTime" <= :PeriodEnd
       AND (m."MediaID" < 65000 OR m."MediaID" > 65524) AND m."MediaID" NOT IN (99, 100, 9995, 65529)) AS "Clerks.Sales",
  (SELECT COUNT(*) FROM "tblSaleHeader" h WHERE h."ClerkID" = k."ID" AND h."DateTime" >= :PeriodStart AND h."DateTime" <= :PeriodEnd) AS "Clerks.SaleCount",
  (SELECT COALESCE(SUM(m."Amount"), 0) FROM "tblSaleMedia" m JOIN "tblSaleHeader" h ON h."ID" = m."SaleID"
     WHERE h."ClerkID" = k."ID" AND h."DateTime" >= :PeriodStart AND h."DateTime" <= :PeriodEnd AND m."MediaID" = :CashMedia) AS "Clerks.CashSales",
  (SELECT COALESCE(SUM(g."Takings"), 0) FROM "tblTakings" g WHERE g."ClerkID" = k."ID" AND g."DateTime" >= :PeriodStart AND g."DateTime" <= :PeriodEnd) AS "Clerks.CashCount",
  (SELECT COALESCE(SUM(p."TipAmount"), 0) FROM "tblTips" p WHERE p."ClerkID" = k."ID" AND p."DateTime" >= :PeriodStart AND p."DateTime" <= :PeriodEnd AND p."TipType" <> 1) AS "Clerks.TipsCredit",
  (SELECT COALESCE(SUM(p."TipAmount"), 0) FROM "tblTips" p WHERE p."ClerkID" = k."ID" AND p."DateTime" >= :PeriodStart AND p."DateTime" <= :PeriodEnd AND p."TipType" = 1) AS "Clerks.TipsCash"
FROM "Clerks" k'''
    r = Report('_45BK_17.bkr', 'Cash up per clerk over the period of the header dates: sales, cash sales against the cash counted at cash-up, and tips (tip type 1 cash, others on cards). Clerks without sales are left out. Amounts are hundredths.', 879,
               [('11StrClerk', 867), ('12StrTotalSales', 793), ('13StrAverageSales', 890), ('14StrCashSales', 891),
                ('15StrCashCount', 892), ('16StrOverUnder', 893), ('17StrTipsCredit', 894), ('18StrTipsCash', 895),
                ('19StrTipsTotal', 896), ('20StrPercentOfSale', 897)], q,
               ['Clerks', 'tblSaleHeader', 'tblSaleMedia', 'tblTakings', 'tblTips'], landscape=True)
    r.fields = [('Clerks.ID', 'number'), ('Clerks.Sales', 'number'), ('Clerks.SaleCount', 'number')]
    r.formulas += [('CashMedia', 'ToNumber(1)'), ('PeriodStart', '{@06StartDate}'), ('PeriodEnd', '{@07EndDate}')]
    r.line_suppress = '{Clerks.SaleCount} = 0'
    r.col('11StrClerk', 3, '{Clerks.Name}')
    r.col('12StrTotalSales', 2, money('{Clerks.Sales}'))
    r.col('13StrAverageSales', 2, dict(v='{Clerks.Sales} / {Clerks.SaleCount}', al='right', dec=2, scale=0.01))
    r.col('14StrCashSales', 2, money('{Clerks.CashSales}'))
    r.col('15StrCashCount', 2, money('{Clerks.CashCount}'))
    r.col('16StrOverUnder', 2, money('{Clerks.CashCount} - {Clerks.CashSales}'))
    r.col('17StrTipsCredit', 2, money('{Clerks.TipsCredit}'))
    r.col('18StrTipsCash', 2, money('{Clerks.TipsCash}'))
    r.col('19StrTipsTotal', 2, money('{Clerks.TipsCredit} + {Clerks.TipsCash}'))
    r.col('20StrPercentOfSale', 2, share('{Clerks.TipsCredit} + {Clerks.TipsCash}', '{Clerks.Sales}'))
    r.totals = [(1, money('Sum({Clerks.Sales})')), (3, money('Sum({Clerks.CashSales})')), (4, money('Sum({Clerks.CashCount})'))]
    reports.append(r)

    for name, key, what in (('_45BK_18a.bkr', '{tblSaleItems.LinePrice}', 'item sale value'),
                            ('_45BK_18b.bkr', '{tblSaleItems.Quantity}', 'item quantity'),
                            ('_45BK_18c.bkr', '{tblSaleItems.LinePrice} - {tblSaleItems.Cost}', 'gross margin')):
        r = Report(name, 'Top selling products by %s, the best first. Amounts are hundredths.' % what, 884,
                   [('11StrPLU', 784), ('12StrDescription', 785), ('13StrQuantity', 791), ('14StrCost', 921),
                    ('15StrSalesValue', 920), ('16StrGrossProfit', 986), ('17StrGrossProfitPercent', 794)],
                   ITEM_QUERY, ['tblSaleHeader', 'tblSaleItems', 'tblPLU', 'tblCategory', 'tblLocation'])
        r.fields += [('tblLocation.ID', 'number'), ('tblCategory.ID', 'number'), ('tblCategory.Instruction', 'number'),
                     ('tblSaleItems.PLU', 'number')]
        r.formulas.append(('Rank', key))
        # The outer group orders the PLUs by their total, the largest first.
        r.groups = ['-Sum({@Rank}, {tblSaleItems.PLU})', '{tblSaleItems.PLU}']
        r.line = 2
        k = '{tblSaleItems.PLU}'
        r.col('11StrPLU', 1, num(k))
        r.col('12StrDescription', 4, '{tblPLU.Description}')
        r.col('13StrQuantity', 1.5, num('Sum({tblSaleItems.Quantity}, %s)' % k))
        r.col('14StrCost', 2, money('Sum({tblSaleItems.Cost}, %s)' % k))
        r.col('15StrSalesValue', 2, money('Sum({tblSaleItems.LinePrice}, %s)' % k))
        r.col('16StrGrossProfit', 2, money('Sum({tblSaleItems.LinePrice}, %s) - Sum({tblSaleItems.Cost}, %s)' % (k, k)))
        r.col('17StrGrossProfitPercent', 1.5, share('Sum({tblSaleItems.LinePrice}, %s) - Sum({tblSaleItems.Cost}, %s)' % (k, k), 'Sum({tblSaleItems.LinePrice}, %s)' % k))
        r.totals = [(2, num('Sum({tblSaleItems.Quantity})')), (4, money('Sum({tblSaleItems.LinePrice})'))]
        reports.append(r)

    r = Report('_45BK_19.bkr', 'Slow moving products: each PLU sold before the chosen moment with its last sale then, the longest unsold first.', 885,
               [('11StrPLU', 784), ('12StrDescription', 785), ('13StrLastActivity', 919)], ITEM_QUERY,
               ['tblSaleHeader', 'tblSaleItems', 'tblPLU', 'tblCategory', 'tblLocation'])
    r.fields += [('tblLocation.ID', 'number'), ('tblCategory.Instruction', 'number'), ('tblSaleItems.PLU', 'number')]
    r.groups = ['Maximum({tblSaleHeader.DateTime}, {tblSaleItems.PLU})', '{tblSaleItems.PLU}']
    r.line = 2
    r.col('11StrPLU', 1, num('{tblSaleItems.PLU}'))
    r.col('12StrDescription', 4, '{tblPLU.Description}')
    r.col('13StrLastActivity', 3, 'ToText(Maximum({tblSaleHeader.DateTime}, {tblSaleItems.PLU}))')
    reports.append(r)

    week = '''date(h."DateTime", '-' || ((CAST(strftime('%w', h."DateTime") AS INTEGER) + 8 - :WeekStartNumber) % 7) || ' days') AS "tblSaleHeader.WeekStart"'''
    q20 = MEDIA_QUERY.replace('\nFROM "tblSaleMedia" m JOIN', ',\n  ' + week + ',\n  ' + per_weekday('m."Amount"', 'Sales') + ',\n  ' +
                              per_weekday('CASE WHEN m."ID" = (SELECT MIN(m2."ID") FROM "tblSaleMedia" m2 WHERE m2."SaleID" = m."SaleID") THEN 1 ELSE 0 END', 'Customers') +
                              '\nFROM "tblSaleMedia" m JOIN', 1)
    r = Report('_45BK_20a.bkr', 'Average sales per customer: per location and trading week (weeks start on the weekday WeekStartNumber, 1 Sunday to 7 Saturday), the sales, customers (sales) and average of each weekday. Amounts are hundredths.', 886,
               [('11StrWeek', 913), ('12StrLocation', 836), ('13StrID', 866), ('14StrDescription', 785),
                ('15StrMonday', 828), ('16StrTuesday', 829), ('17StrWednesday', 830), ('18StrThursday', 831),
                ('19StrFriday', 832), ('20StrSaturday', 833), ('21StrSunday', 827), ('22StrSales', 825),
                ('23StrCust', 910), ('24StrAverage', 911), ('25StrWeeklyTotals', 912)], q20,
               ['tblSaleHeader', 'tblSaleMedia', 'tblLocation'], landscape=True)
    r.fields += [('tblLocation.ID', 'number'), ('tblSaleMedia.MediaID', 'number')]
    r.formulas += [('WeekStartNumber', 'ToNumber(2)'), ('WeekKey', "ToText({tblLocation.ID}) + '/' + {tblSaleHeader.WeekStart}")]
    r.groups = ['{tblLocation.ID}', '{@WeekKey}']
    r.group_headers[1] = (16, caption_band('12StrLocation', '{tblLocation.Description}', 770))
    r.line = 2
    k = '{@WeekKey}'
    r.col('11StrWeek', 2.2, '{tblSaleHeader.WeekStart}')
    r.col(None, 1.3, "Caption({@22StrSales}) + ' / ' + Caption({@23StrCust})")
    for i, (day, _) in enumerate(WEEKDAYS):
        r.col('%dStr%s' % (15 + i, day), 1.5, dict(v="ToText(Sum({Sales.%s}, %s) / 100) + ' / ' + ToText(Sum({Customers.%s}, %s))" % (day, k, day, k), al='right'))
    r.col('25StrWeeklyTotals', 1.6, dict(v="ToText(Sum({tblSaleMedia.Amount}, %s) / 100) + ' / ' + ToText(Sum({tblSaleMedia.FirstOfSale}, %s))" % (k, k), al='right'))
    r.col('24StrAverage', 1.2, dict(v='Sum({tblSaleMedia.Amount}, %s) / Sum({tblSaleMedia.FirstOfSale}, %s)' % (k, k), al='right', dec=2, scale=0.01))
    r.totals = [(9, dict(v="ToText(Sum({tblSaleMedia.Amount}) / 100) + ' / ' + ToText(Sum({tblSaleMedia.FirstOfSale}))", al='right'))]
    reports.append(r)

    q20b = MEDIA_QUERY.replace('\nFROM "tblSaleMedia" m JOIN', ''',
  ''' + week + ''',
  CASE CAST(strftime('%w', h."DateTime") AS INTEGER) WHEN 1 THEN '1 Mon' WHEN 2 THEN '2 Tue' WHEN 3 THEN '3 Wed' WHEN 4 THEN '4 Thu'
    WHEN 5 THEN '5 Fri' WHEN 6 THEN '6 Sat' ELSE '7 Sun' END AS "tblSaleHeader.DayName"
FROM "tblSaleMedia" m JOIN''', 1) + '\nORDER BY CASE WHEN CAST(strftime(\'%w\', h."DateTime") AS INTEGER) = 0 THEN 7 ELSE CAST(strftime(\'%w\', h."DateTime") AS INTEGER) END, h."DateTime"'
    r = Report('_45BK_20b.bkr', 'Average sales per customer as a chart: per weekday, one bar per trading week (weeks start on the weekday WeekStartNumber), the average sale. Amounts are hundredths.', 886,
               [('01StrOrvane', 781), ('02StrReportHeader', 886), ('03StrPrintDate', 783), ('10StrFilters', 848),
                ('11StrReportingPeriod', 849), ('14StrPage', 850), ('15StrOf', 851)], q20b,
               ['tblSaleHeader', 'tblSaleMedia', 'tblLocation'])
    r.header = 'chart'
    r.fields += [('tblLocation.ID', 'number'), ('tblSaleMedia.MediaID', 'number')]
    r.formulas += [('12StartDate', ''), ('13EndDate', ''), ('WeekStartNumber', 'ToNumber(2)'),
                   ('DayKey', "{tblSaleHeader.WeekStart} + '/' + {tblSaleHeader.DayName}"),
                   ('ShareOfAverage', '{tblSaleMedia.Amount} / Sum({tblSaleMedia.FirstOfSale}, {@DayKey})')]
    r.footer = ['<chart x="0" y="4" width="523" height="380" kind="bar" category="{tblSaleHeader.DayName}" series="{tblSaleHeader.WeekStart}" value="{@ShareOfAverage}" scale="0.01" title="Caption({@02StrReportHeader})"/>']
    reports.append(r)

    r = Report('_45BK_21.bkr', 'Till media: per location and till, the media taken. Amounts are hundredths.', 985,
               [('11StrLocation', 836), ('12StrTill', 915)], MEDIA_QUERY, ['tblSaleHeader', 'tblSaleMedia', 'tblLocation', 'tblTill'])
    r.fields += [('tblLocation.ID', 'number'), ('tblSaleMedia.MediaID', 'number'), ('tblTill.ID', 'number')]
    r.formulas += [('TillKey', "ToText({tblLocation.ID}) + '/' + ToText({tblTill.ID})"),
                   ('Key', "{@TillKey} + '/' + ToText({tblSaleMedia.MediaID})")]
    r.groups = ['{tblLocation.ID}', '{@TillKey}', '{@Key}']
    r.group_headers[1] = (16, caption_band('11StrLocation', '{tblLocation.Description}'))
    r.group_headers[2] = (14, [band("Caption({@12StrTill}) + ': ' + {tblTill.Description}", size=7, x=20, w=500)])
    r.line = 3
    r.col(None, 1, '')
    r.col(None, 4, '{tblMedia.Description}')
    r.col(None, 2, money('Sum({tblSaleMedia.Amount}, {@Key})'))
    r.group_footers[2] = (14, [element(0, 0, 523, dict(money('Sum({tblSaleMedia.Amount}, {@TillKey})'), bold=True))])
    r.totals = [(2, money('Sum({tblSaleMedia.Amount})'))]
    reports.append(r)

    r = Report('_45BK_32.bkr', 'Media by till: per location and media, what each till took. Amounts are hundredths.', 887,
               [('11StrLocation', 836), ('12StrTill', 915)], MEDIA_QUERY, ['tblSaleHeader', 'tblSaleMedia', 'tblLocation', 'tblTill'])
    r.fields += [('tblLocation.ID', 'number'), ('tblSaleMedia.MediaID', 'number'), ('tblTill.ID', 'number')]
    r.formulas += [('MediaKey', "ToText({tblLocation.ID}) + '/' + ToText({tblSaleMedia.MediaID})"),
                   ('Key', "{@MediaKey} + '/' + ToText({tblTill.ID})")]
    r.groups = ['{tblLocation.ID}', '{@MediaKey}', '{@Key}']
    r.group_headers[1] = (16, caption_band('11StrLocation', '{tblLocation.Description}'))
    r.group_headers[2] = (14, [band('{tblMedia.Description}', size=7, x=20, w=500)])
    r.line = 3
    r.col(None, 1, '')
    r.col('12StrTill', 4, '{tblTill.Description}')
    r.col(None, 2, money('Sum({tblSaleMedia.Amount}, {@Key})'))
    r.group_footers[2] = (14, [element(0, 0, 523, dict(money('Sum({tblSaleMedia.Amount}, {@MediaKey})'), bold=True))])
    r.totals = [(2, money('Sum({tblSaleMedia.Amount})'))]
    reports.append(r)

    q22 = FAMILY_QUERY.replace('\nFROM "tblSaleItems" i', ',\n  ' + per_weekday('i."Quantity"', 'Qty') + '\nFROM "tblSaleItems" i', 1)
    r = Report('_45BK_22.bkr', 'Weekly sales quantity summary: per stock family, each PLU\'s quantity on each day of the week, its sales and shares. Amounts are hundredths.', 888,
               [('11StrPLU', 784), ('12StrDescription', 785), ('13StrMonday', 828), ('14StrTuesday', 829),
                ('15StrWednesday', 830), ('16StrThursday', 831), ('17StrFriday', 832), ('18StrSaturday', 833),
                ('19StrSunday', 827), ('20StrQtySold', 916), ('21StrSellPrice', 917), ('22StrSalesValue', 920),
                ('23StrPercentOfSales', 897), ('24StrPercentOfQty', 918), ('25StrFamily', 898), ('26StrFamilyTotal', 909)],
               q22, ['tblSaleHeader', 'tblSaleItems', 'tblPLU', 'tblStockFamily', 'tblPLUFamily'], landscape=True)
    r.fields += [('tblStockFamily.ID', 'number'), ('tblSaleItems.PLU', 'number')]
    r.formulas.append(('Key', "ToText({tblStockFamily.ID}) + '/' + ToText({tblSaleItems.PLU})"))
    r.groups = ['{tblStockFamily.ID}', '{@Key}']
    r.group_headers[1] = (16, caption_band('25StrFamily', '{tblStockFamily.Name}', 770))
    r.line = 2
    k = '{@Key}'
    r.col('11StrPLU', 1, num('{tblSaleItems.PLU}'))
    r.col('12StrDescription', 3.5, '{tblPLU.Description}')
    for i, (day, _) in enumerate(WEEKDAYS):
        r.col('%dStr%s' % (13 + i, day), 1, num('Sum({Qty.%s}, %s)' % (day, k)))
    r.col('20StrQtySold', 1.2, num('Sum({tblSaleItems.Quantity}, %s)' % k))
    r.col('21StrSellPrice', 1.3, dict(v='Sum({tblSaleItems.LinePrice}, %s) / Sum({tblSaleItems.Quantity}, %s)' % (k, k), al='right', dec=2, scale=0.01))
    r.col('22StrSalesValue', 1.5, money('Sum({tblSaleItems.LinePrice}, %s)' % k))
    r.col('23StrPercentOfSales', 1.2, share('Sum({tblSaleItems.LinePrice}, %s)' % k, 'Sum({tblSaleItems.LinePrice})'))
    r.col('24StrPercentOfQty', 1.2, share('Sum({tblSaleItems.Quantity}, %s)' % k, 'Sum({tblSaleItems.Quantity})'))
    r.group_footers[1] = (14, [band("Caption({@26StrFamilyTotal})", size=7, w=300),
                               element(0, 2, 770, dict(money('Sum({tblSaleItems.LinePrice}, {tblStockFamily.ID})'), bold=True))])
    r.totals = [(9, num('Sum({tblSaleItems.Quantity})')), (11, money('Sum({tblSaleItems.LinePrice})'))]
    reports.append(r)

    q24 = ('SELECT ' + ITEM_COLUMNS + ''',
  f."ID" AS "tblStockFamily.ID", COALESCE(f."Name", '') AS "tblStockFamily.Name",
  g."ID" AS "tblIngredients.ID", COALESCE(g."Name", '') AS "tblIngredients.Name", COALESCE(g."UnitLabel", '') AS "tblIngredients.UnitLabel",
  i."Quantity" * ri."Quantity" AS "tblRecipeItems.Used",
  ''' + per_weekday('i."Quantity" * ri."Quantity"', 'Used') + '\n' + ITEM_FROM + '''
  JOIN "tblPLUFamily" pf ON pf."PLUID" = i."PLU" JOIN "tblStockFamily" f ON f."ID" = pf."FamilyID"
  JOIN "tblRecipeItems" ri ON ri."PLUID" = i."PLU" JOIN "tblIngredients" g ON g."ID" = ri."IngredientID"''')
    r = Report('_45BK_24.bkr', 'Weekly usage quantity summary: per stock family, the ingredients the week\'s sales used by their recipes, per day of the week.', 939,
               [('11StrDescription', 785), ('12StrMonday', 828), ('13StrTuesday', 829), ('14StrWednesday', 830),
                ('15StrThursday', 831), ('16StrFriday', 832), ('17StrSaturday', 833), ('18StrSunday', 827),
                ('19StrQtySold', 916), ('20StrUnit', 946), ('21StrAverageDailyUsage', 940),
                ('22StrPercentOfTotalQtyUsed', 941), ('23StrFamily', 898), ('24StrFamilyTotal', 909)], q24,
               ['tblSaleHeader', 'tblSaleItems', 'tblStockFamily', 'tblPLUFamily', 'tblRecipeItems', 'tblIngredients'], landscape=True)
    r.fields += [('tblStockFamily.ID', 'number'), ('tblRecipeItems.Used', 'number')]
    r.formulas.append(('Key', "ToText({tblStockFamily.ID}) + '/' + ToText({tblIngredients.ID})"))
    r.groups = ['{tblStockFamily.ID}', '{@Key}']
    r.group_headers[1] = (16, caption_band('23StrFamily', '{tblStockFamily.Name}', 770))
    r.line = 2
    k = '{@Key}'
    r.col('11StrDescription', 4, '{tblIngredients.Name}')
    for i, (day, _) in enumerate(WEEKDAYS):
        r.col('%dStr%s' % (12 + i, day), 1, num('Sum({Used.%s}, %s)' % (day, k), 2))
    r.col('19StrQtySold', 1.2, num('Sum({tblRecipeItems.Used}, %s)' % k, 2))
    r.col('20StrUnit', 1.2, '{tblIngredients.UnitLabel}')
    r.col('21StrAverageDailyUsage', 1.5, num('Sum({tblRecipeItems.Used}, %s) / 7' % k, 2))
    r.col('22StrPercentOfTotalQtyUsed', 1.5, share('Sum({tblRecipeItems.Used}, %s)' % k, 'Sum({tblRecipeItems.Used})'))
    r.group_footers[1] = (14, [band("Caption({@24StrFamilyTotal})", size=7, w=300),
                               element(0, 2, 770, dict(num('Sum({tblRecipeItems.Used}, {tblStockFamily.ID})', 2), bold=True))])
    reports.append(r)

    q25 = ('''SELECT p."ID" AS "tblPLU.ID", COALESCE(p."Description", '') AS "tblPLU.Description", COALESCE(p."Cost", 0) AS "tblPLU.Cost",
  COALESCE(c."ID", 0) AS "tblCategory.ID", COALESCE(c."Description", '') AS "tblCategory.Description",
  ''' + ',\n  '.join('%s AS "Price%d"' % (plv_case(':PLNumber%d' % n), n) for n in range(1, 6)) + '''
FROM "tblPLU" p LEFT JOIN "tblCategory" c ON c."ID" = p."CategoryID"''')
    r = Report('_45BK_25.bkr', 'PLU list with gross margins: each PLU\'s cost and, for up to five price levels (PLNumber1..5; -1 leaves the column out), its price and gross profit. Sorted by SortBy within each category. Amounts are hundredths; an unset price (100000000) is not shown.', 987,
               [('11StrPLU', 784), ('12StrDescription', 785), ('13StrCost', 921), ('14StrPriceLevel', 787),
                ('15StrGrossProfit', 986)], q25, ['tblPLU', 'tblCategory'], landscape=True)
    r.fields = [('tblPLU.ID', 'number'), ('tblCategory.ID', 'number')] + [('Price%d' % n, 'number') for n in range(1, 6)]
    r.formulas += [('PLNumber%d' % n, 'ToNumber(%d)' % n) for n in range(1, 6)]
    r.formulas.append(('SortBy', '{tblPLU.ID}'))
    r.groups = ['{tblCategory.ID}']
    r.sorts = [('{@SortBy}', False)]
    r.group_headers[1] = (16, [band('{tblCategory.Description}', w=770)])
    r.col('11StrPLU', 1, num('{tblPLU.ID}'))
    r.col('12StrDescription', 4, '{tblPLU.Description}')
    r.col('13StrCost', 1.4, money('{tblPLU.Cost}'))
    for n in range(1, 6):
        hidden = '{@PLNumber%d} < 0 or {Price%d} >= 100000000' % (n, n)
        r.col("=Caption({@14StrPriceLevel}) + ' ' + ToText({@PLNumber%d})" % n, 1.4,
              dict(money('{Price%d}' % n), sup=hidden))
        r.col("=Caption({@15StrGrossProfit})", 1.4, dict(money('{Price%d} - {tblPLU.Cost}' % n), sup=hidden))
    reports.append(r)

    q26 = ITEM_QUERY
    r = Report('_45BK_26.bkr', 'PLU sales with gross margins: per location and category, each PLU\'s quantity, cost, sales and margin. Amounts are hundredths; prices include tax.', 942,
               [('11StrPLU', 784), ('12StrDescription', 785), ('13StrQty', 791), ('14StrCost', 921),
                ('15StrTotalSales', 793), ('16StrTaxInc', 924), ('17StrMargin', 794), ('18StrPercentOfTotal', 826),
                ('19StrLocation', 836), ('20StrCategory', 789)], q26,
               ['tblSaleHeader', 'tblSaleItems', 'tblPLU', 'tblCategory', 'tblLocation'], landscape=True)
    r.fields += [('tblLocation.ID', 'number'), ('tblCategory.ID', 'number'), ('tblSaleItems.PLU', 'number')]
    r.formulas += [('CategoryKey', "ToText({tblLocation.ID}) + '/' + ToText({tblCategory.ID})"),
                   ('Key', "{@CategoryKey} + '/' + ToText({tblSaleItems.PLU})")]
    r.groups = ['{tblLocation.ID}', '{@CategoryKey}', '{@Key}']
    r.group_headers[1] = (16, caption_band('19StrLocation', '{tblLocation.Description}', 770))
    r.group_headers[2] = (14, [band("Caption({@20StrCategory}) + ': ' + {tblCategory.Description}", size=7, x=20, w=750)])
    r.line = 3
    k = '{@Key}'
    r.col('11StrPLU', 1, num('{tblSaleItems.PLU}'))
    r.col('12StrDescription', 4, '{tblPLU.Description}')
    r.col('13StrQty', 1.3, num('Sum({tblSaleItems.Quantity}, %s)' % k))
    r.col('14StrCost', 1.8, money('Sum({tblSaleItems.Cost}, %s)' % k))
    r.col('15StrTotalSales', 1.8, money('Sum({tblSaleItems.LinePrice}, %s)' % k))
    r.col('17StrMargin', 1.5, share('Sum({tblSaleItems.LinePrice}, %s) - Sum({tblSaleItems.Cost}, %s)' % (k, k), 'Sum({tblSaleItems.LinePrice}, %s)' % k))
    r.col('18StrPercentOfTotal', 1.5, share('Sum({tblSaleItems.LinePrice}, %s)' % k, 'Sum({tblSaleItems.LinePrice})'))
    r.group_footers[1] = (14, [element(0, 2, 770, dict(money('Sum({tblSaleItems.LinePrice}, {tblLocation.ID})'), bold=True))])
    r.totals = [(2, num('Sum({tblSaleItems.Quantity})')), (3, money('Sum({tblSaleItems.Cost})')), (4, money('Sum({tblSaleItems.LinePrice})'))]
    reports.append(r)

    q27 = '''SELECT p."ID" AS "tblPLU.ID", COALESCE(p."Description", '') AS "tblPLU.Description",
  COALESCE(c."ID", 0) AS "tblCategory.ID", COALESCE(c."Description", '') AS "tblCategory.Description",
  COALESCE(gr."Description", '') AS "tblGroup.Description",
  g."ID" AS "tblIngredients.ID", COALESCE(g."Name", '') AS "tblIngredients.Name", COALESCE(g."UnitLabel", '') AS "tblIngredients.UnitLabel",
  COALESCE(g."Cost", 0) AS "tblIngredients.Cost", ri."Quantity" AS "tblRecipeItems.Quantity", ri."Quantity" * COALESCE(g."Cost", 0) AS "tblRecipeItems.Cost"
FROM "tblRecipeItems" ri JOIN "tblPLU" p ON p."ID" = ri."PLUID" LEFT JOIN "tblIngredients" g ON g."ID" = ri."IngredientID"
  LEFT JOIN "tblCategory" c ON c."ID" = p."CategoryID" LEFT JOIN "tblGroup" gr ON gr."ID" = c."GroupID"'''
    r = Report('_45BK_27.bkr', 'Recipe listing: per category, each PLU\'s recipe with its ingredients, quantities and costs. Ingredient costs are hundredths per unit.', 945,
               [('11StrPLU', 866), ('12StrDescription', 785), ('13StrQty', 791), ('14StrUnit', 946), ('15StrCost', 921),
                ('16StrTotalCost', 792), ('17StrGroup', 949), ('18StrCategory', 789), ('19StrRecipe', 947),
                ('20StrIngredient', 948)], q27, ['tblRecipeItems', 'tblPLU', 'tblIngredients', 'tblCategory', 'tblGroup'])
    r.fields = [('tblPLU.ID', 'number'), ('tblCategory.ID', 'number'), ('tblRecipeItems.Cost', 'number')]
    r.groups = ['{tblCategory.ID}', '{tblPLU.ID}']
    r.sorts = [('{tblIngredients.Name}', False)]
    r.group_headers[1] = (16, [band("Caption({@18StrCategory}) + ': ' + {tblCategory.Description} + '   ' + Caption({@17StrGroup}) + ': ' + {tblGroup.Description}")])
    r.group_headers[2] = (14, [band("Caption({@19StrRecipe}) + ': ' + ToText({tblPLU.ID}) + ' ' + {tblPLU.Description}", size=7, x=10, w=513)])
    r.col(None, 1, '')
    r.col('20StrIngredient', 4, '{tblIngredients.Name}')
    r.col('13StrQty', 1.5, num('{tblRecipeItems.Quantity}', 3))
    r.col('14StrUnit', 1.5, '{tblIngredients.UnitLabel}')
    r.col('15StrCost', 1.5, money('{tblIngredients.Cost}'))
    r.col('16StrTotalCost', 1.5, money('{tblRecipeItems.Cost}'))
    r.group_footers[2] = (14, [element(0, 0, 523, dict(money('Sum({tblRecipeItems.Cost}, {tblPLU.ID})'), bold=True))])
    reports.append(r)

    q28 = ('SELECT ' + SALE_COLUMNS + ''', ''' + ACCOUNT_COLUMNS + ''',
  ''' + SALE_TOTAL + ''' AS "tblSaleHeader.Total", COALESCE(h."PreviousBalance", 0) AS "tblSaleHeader.PreviousBalance",
  COALESCE(h."PreviousBalance", 0) + ''' + SALE_TOTAL + ''' AS "tblSaleHeader.Balance"
FROM "tblSaleHeader" h JOIN "tblCustomer" cu ON cu."ID" = h."AccountID" LEFT JOIN "tblMemberType" mt ON mt."ID" = cu."MemberType"
  ''' + SALE_JOINS + '''
WHERE h."AccountID" > 0''')
    r = Report('_45BK_28.bkr', 'Account audit: per account, every sale charged to it (a negative total is a payment) with the balance after it. Its stored selection is True, so the member-type and member clauses the report adds each begin with " and ". Amounts are hundredths.', 991,
               [('11StrAccount', 903), ('12StrSaleDate', 822), ('13StrSaleNumber', 951), ('14StrReportType', 926),
                ('15StrAmount', 952), ('16StrBalance', 953)], q28,
               ['tblSaleHeader', 'tblCustomer', 'tblMemberType', 'tblSaleItems'])
    r.selection = 'True'
    r.fields += [('tblCustomer.ID', 'number'), ('tblMemberType.ID', 'number'), ('tblSaleHeader.Total', 'number')]
    r.groups = ['{tblCustomer.ID}']
    r.sorts = [('{tblSaleHeader.DateTime}', False)]
    r.group_headers[1] = (16, [band("Caption({@11StrAccount}) + ': ' + ToText({tblCustomer.ID}) + ' ' + {tblCustomer.Name} + '  (' + {tblMemberType.Name} + ')'")])
    r.col(None, 1, '')
    r.col('12StrSaleDate', 3, 'ToText({tblSaleHeader.DateTime})')
    r.col('13StrSaleNumber', 1.5, num('{tblSaleHeader.SaleID}'))
    r.col('14StrReportType', 2, "{tblLocation.Description}")
    r.col('15StrAmount', 2, money('{tblSaleHeader.Total}'))
    r.col('16StrBalance', 2, money('{tblSaleHeader.Balance}'))
    r.group_footers[1] = (14, [element(0, 0, 523, dict(money('Sum({tblSaleHeader.Total}, {tblCustomer.ID})'), bold=True))])
    r.totals = [(4, money('Sum({tblSaleHeader.Total})'))]
    reports.append(r)

    q29 = ('SELECT ' + SALE_COLUMNS + ''', ''' + ACCOUNT_COLUMNS + ''',
  ''' + SALE_TOTAL + ''' AS "tblSaleHeader.Total",
  CASE WHEN ''' + SALE_TOTAL + ''' < 0 THEN h."DateTime" END AS "tblSaleHeader.PaymentDateTime"
FROM "tblSaleHeader" h JOIN "tblCustomer" cu ON cu."ID" = h."AccountID" LEFT JOIN "tblMemberType" mt ON mt."ID" = cu."MemberType"
  ''' + SALE_JOINS)
    r = Report('_45BK_29.bkr', 'Member account summary: per member type, each account with its limit, balance, last sale and last payment (a sale with a negative total). Amounts are hundredths.', 954,
               [('11StrNumber', 956), ('12StrName', 955), ('13StrHomePhone', 957), ('14StrLimit', 958),
                ('15StrBalance', 953), ('16StrLastSale', 959), ('17StrLastPayment', 960), ('18StrMemberType', 961)], q29,
               ['tblSaleHeader', 'tblCustomer', 'tblMemberType'], landscape=True)
    r.fields += [('tblCustomer.ID', 'number'), ('tblMemberType.ID', 'number'), ('tblSaleHeader.PaymentDateTime', 'datetime'),
                 ('tblSaleHeader.AccountID', 'number')]
    r.groups = ['{tblMemberType.ID}', '{tblCustomer.ID}']
    r.group_headers[1] = (16, caption_band('18StrMemberType', '{tblMemberType.Name}', 770))
    r.line = 2
    r.col('11StrNumber', 1.2, num('{tblCustomer.ID}'))
    r.col('12StrName', 4, '{tblCustomer.Name}')
    r.col('13StrHomePhone', 2.5, '{tblCustomer.PhoneH}')
    r.col('14StrLimit', 1.8, money('{tblCustomer.Limit}'))
    r.col('15StrBalance', 1.8, money('{tblCustomer.Balance}'))
    r.col('16StrLastSale', 3, 'ToText(Maximum({tblSaleHeader.DateTime}, {tblCustomer.ID}))')
    r.col('17StrLastPayment', 3, 'ToText(Maximum({tblSaleHeader.PaymentDateTime}, {tblCustomer.ID}))')
    reports.append(r)

    q30 = ('SELECT ' + SALE_COLUMNS + ''', ''' + ACCOUNT_COLUMNS + ''',
  ''' + SALE_TOTAL + ''' AS "tblSaleHeader.Total", COALESCE(h."AwardedPoints", 0) AS "tblSaleHeader.AwardedPoints"
FROM "tblSaleHeader" h JOIN "tblCustomer" cu ON cu."ID" = h."MemberID" LEFT JOIN "tblMemberType" mt ON mt."ID" = cu."MemberType"
  ''' + SALE_JOINS)
    r = Report('_45BK_30.bkr', 'Member points detailed: per member, each sale of the period with its value and the points it earned. Amounts are hundredths.', 962,
               [('11StrLocation', 836), ('12StrSaleDate', 822), ('13StrReceiptNumber', 963), ('14StrSaleValue', 964),
                ('15StrPoints', 965), ('16StrMember', 904), ('17StrPointsTotal', 966)], q30,
               ['tblSaleHeader', 'tblCustomer', 'tblMemberType', 'tblLocation'])
    r.fields += [('tblCustomer.ID', 'number'), ('tblMemberType.ID', 'number'), ('tblLocation.ID', 'number'),
                 ('tblSaleHeader.MemberID', 'number'), ('tblSaleHeader.AwardedPoints', 'number')]
    r.groups = ['{tblCustomer.ID}']
    r.sorts = [('{tblSaleHeader.DateTime}', False)]
    r.group_headers[1] = (16, [band("Caption({@16StrMember}) + ': ' + ToText({tblCustomer.ID}) + ' ' + {tblCustomer.Name}")])
    r.col('11StrLocation', 2.5, '{tblLocation.Description}')
    r.col('12StrSaleDate', 3, 'ToText({tblSaleHeader.DateTime})')
    r.col('13StrReceiptNumber', 1.5, num('{tblSaleHeader.SaleID}'))
    r.col('14StrSaleValue', 2, money('{tblSaleHeader.Total}'))
    r.col('15StrPoints', 1.5, num('{tblSaleHeader.AwardedPoints}', 2))
    r.group_footers[1] = (14, [band("Caption({@17StrPointsTotal})", size=7, w=300),
                               element(0, 2, 523, dict(num('Sum({tblSaleHeader.AwardedPoints}, {tblCustomer.ID})', 2), bold=True))])
    reports.append(r)

    q31 = ('SELECT ' + SALE_COLUMNS + ''', ''' + ACCOUNT_COLUMNS + ''',
  ''' + SALE_TOTAL + ''' AS "tblSaleHeader.Total", COALESCE(h."PreviousBalance", 0) AS "tblSaleHeader.PreviousBalance",
  CASE WHEN ''' + SALE_TOTAL + ''' > 0 THEN ''' + SALE_TOTAL + ''' ELSE 0 END AS "tblSaleHeader.Charge",
  CASE WHEN ''' + SALE_TOTAL + ''' < 0 THEN -''' + SALE_TOTAL + ''' ELSE 0 END AS "tblSaleHeader.Paid",
  (SELECT COALESCE(SUM(s."Quantity"), 0) FROM "tblSaleItems" s WHERE s."SaleID" = h."ID") AS "tblSaleHeader.Quantity"
FROM "tblSaleHeader" h JOIN "tblCustomer" cu ON cu."ID" = h."AccountID" LEFT JOIN "tblMemberType" mt ON mt."ID" = cu."MemberType"
  ''' + SALE_JOINS + '''
WHERE :LastZeroFlag <> 2 OR h."DateTime" >= COALESCE((SELECT MAX(z."DateTime") FROM "tblSaleHeader" z
  WHERE z."AccountID" = h."AccountID" AND COALESCE(z."PreviousBalance", 0) = 0), '')''')
    r = Report('_45BK_31.bkr', 'Account itemised statement: per account, its sales (charges) and payments of the period, or (LastZeroFlag 2) since the last sale made on a zero balance, with the opening balance and the total due. Amounts are hundredths.', 967,
               [('11StrAccountCode', 968), ('12StrPhone', 969), ('13StrFax', 970), ('14StrClientContact', 971),
                ('15StrCurrentAccountBalance', 972), ('16StrStartDate', 853), ('17StrEndDate', 854), ('18StrLocation', 846),
                ('19StrSaleDate', 822), ('20StrReceiptNumber', 963), ('21StrCharge', 973), ('22StrPaid', 974),
                ('23StrBalance', 953), ('24StrQuantity', 791), ('25StrTax', 905), ('26StrOpeningBalance', 975),
                ('27StrTotalChargesSelectedPeriod', 976), ('28StrTotalPaymentsSelectedPeriod', 977), ('29StrTotalDue', 988),
                ('30StrAmountPay', 979), ('31StrDatePayment', 980)], q31,
               ['tblSaleHeader', 'tblCustomer', 'tblMemberType', 'tblSaleItems'], landscape=True)
    r.fields += [('tblCustomer.ID', 'number'), ('tblMemberType.ID', 'number'), ('tblSaleHeader.AccountID', 'number'),
                 ('tblSaleHeader.Total', 'number'), ('tblSaleHeader.PreviousBalance', 'number')]
    r.formulas.append(('LastZeroFlag', 'ToNumber(1)'))
    r.groups = ['{tblCustomer.ID}']
    r.sorts = [('{tblSaleHeader.DateTime}', False)]
    c = '{tblCustomer.ID}'
    r.group_headers[1] = (44, [
        band("Caption({@11StrAccountCode}) + ': ' + ToText({tblCustomer.ID}) + '   ' + Caption({@14StrClientContact}) + ': ' + {tblCustomer.Name}", w=770),
        band("Caption({@12StrPhone}) + ': ' + {tblCustomer.PhoneH} + '   ' + Caption({@13StrFax}) + ': ' + {tblCustomer.PhoneW} + '   ' + Caption({@15StrCurrentAccountBalance}) + ': ' + ToText({tblCustomer.Balance} / 100)", y=16, size=7, bold=False, w=770),
        band("Caption({@26StrOpeningBalance}) + ': ' + ToText(Minimum({tblSaleHeader.PreviousBalance}, %s) / 100)" % c, y=30, size=7, bold=False, w=770)])
    r.col('18StrLocation', 2.5, '{tblLocation.Description}')
    r.col('19StrSaleDate', 3, 'ToText({tblSaleHeader.DateTime})')
    r.col('20StrReceiptNumber', 1.5, num('{tblSaleHeader.SaleID}'))
    r.col('24StrQuantity', 1.2, num('{tblSaleHeader.Quantity}'))
    r.col('21StrCharge', 1.8, money('{tblSaleHeader.Charge}'))
    r.col('22StrPaid', 1.8, money('{tblSaleHeader.Paid}'))
    r.col('23StrBalance', 1.8, money('{tblSaleHeader.PreviousBalance} + {tblSaleHeader.Total}'))
    r.group_footers[1] = (62, [
        band("Caption({@27StrTotalChargesSelectedPeriod}) + ': ' + ToText(Sum({tblSaleHeader.Charge}, %s) / 100)" % c, size=7, w=770),
        band("Caption({@28StrTotalPaymentsSelectedPeriod}) + ': ' + ToText(Sum({tblSaleHeader.Paid}, %s) / 100)" % c, y=14, size=7, w=770),
        band("Caption({@29StrTotalDue}) + ': ' + ToText({tblCustomer.Balance} / 100)", y=28, size=8, w=770),
        band("Caption({@30StrAmountPay}) + ': ________   ' + Caption({@31StrDatePayment}) + ': ________'", y=44, size=7, bold=False, w=770)])
    reports.append(r)

    q33 = ('''SELECT ''' + ACCOUNT_COLUMNS + '''
FROM "tblCustomer" cu LEFT JOIN "tblMemberType" mt ON mt."ID" = cu."MemberType"''')
    r = Report('_45BK_33.bkr', 'Account balance: per member type, each account\'s limit and balance; with ShowZeros 2 the accounts on a zero balance are left out. Amounts are hundredths.', 989,
               [('11StrAccount', 903), ('12StrAccountName', 992), ('13StrMemberType', 961), ('14StrLimit', 958),
                ('15StrBalance', 953)], q33, ['tblCustomer', 'tblMemberType'])
    r.fields = [('tblCustomer.ID', 'number'), ('tblMemberType.ID', 'number'), ('tblCustomer.Balance', 'number')]
    r.formulas.append(('ShowZeros', 'ToNumber(1)'))
    r.groups = ['{tblMemberType.ID}']
    r.sorts = [('{tblCustomer.ID}', False)]
    r.line_suppress = '{@ShowZeros} = 2 and {tblCustomer.Balance} = 0'
    r.group_headers[1] = (16, caption_band('13StrMemberType', '{tblMemberType.Name}'))
    r.col('11StrAccount', 1.2, num('{tblCustomer.ID}'))
    r.col('12StrAccountName', 4, '{tblCustomer.Name}')
    r.col('13StrMemberType', 2.5, '{tblMemberType.Name}')
    r.col('14StrLimit', 1.8, money('{tblCustomer.Limit}'))
    r.col('15StrBalance', 1.8, money('{tblCustomer.Balance}'))
    r.totals = [(4, money('Sum({tblCustomer.Balance})'))]
    reports.append(r)
    return reports


if __name__ == '__main__':
    for report in build():
        report.write()
