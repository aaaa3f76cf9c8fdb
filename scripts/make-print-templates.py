#!/usr/bin/env python3
"""Writes the print templates the screens load (templates/*.apt).

The files are the shipped starting point; a shop changes its copies in the
template designer. Run again after changing a layout here:
    python3 scripts/make-print-templates.py
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "templates")

PAPERS = {  # content width in mm with the margins below
    "A4": (210, 297), "A5": (210, 148),  # A5 is used turned (landscape)
}
MARGIN = 10


def text(rect, txt, **kw):
    item = {"type": "text", "rect": list(rect), "text": txt}
    item.update(kw)
    return item


def line(x, y, w, h=0, width=None):
    item = {"type": "line", "rect": [x, y, w, h]}
    if width:
        item["lineWidth"] = width
    return item


def band(kind, height, items, dataset=None, field=None):
    b = {"band": kind, "height": height, "items": items}
    if dataset:
        b["dataset"] = dataset
    if field:
        b["field"] = field
    return b


def page(paper, landscape=False, margins=MARGIN, custom=None):
    p = {"paper": paper, "orientation": "landscape" if landscape else "portrait",
         "margins": {"left": margins, "top": margins, "right": margins, "bottom": margins}}
    if custom:
        p["width"], p["height"] = custom
    return p


def content_width(paper, landscape, margins=MARGIN):
    w, h = PAPERS[paper]
    if paper == "A5":
        w, h = (210, 148) if landscape else (148, 210)
    elif landscape:
        w, h = h, w
    return w - 2 * margins


# A table column: caption, expression (or None for the line number), width
# weight or fixed mm, alignment, mask, total.
class Col:
    def __init__(self, caption, field, width, align="left", mask=None, total=False):
        self.caption, self.field, self.width = caption, field, width
        self.align, self.mask, self.total = align, mask, total


def table(ds, cols, width, font=9, row=6.5, total_label="合  计", totals=True):
    """detailHeader, detail and (with totals) detailFooter bands."""
    fixed = sum(c.width for c in cols if c.width > 0)
    flex = [c for c in cols if c.width <= 0]
    spare = width - fixed
    weights = sum(-c.width for c in flex) or 1
    xs, x = [], 0.0
    for c in cols:
        w = c.width if c.width > 0 else round(spare * (-c.width) / weights, 1)
        xs.append((x, w))
        x += w
    head, body, foot = [], [], []
    labelled = False
    for c, (x, w) in zip(cols, xs):
        head.append(text([x, 0, w, 7], c.caption, align="center", frame=True, fill="#eeeeee",
                         font={"size": font, "bold": True}))
        expr = "[LINE]" if c.field is None else "[%s.%s]" % (ds, c.field)
        cell = text([x, 0, w, row], expr, align=c.align, frame=True, font={"size": font})
        if c.mask:
            cell["mask"] = c.mask
        body.append(cell)
        if c.total:
            f = text([x, 0, w, 7], "[SUM(%s.%s)]" % (ds, c.field), align="right", frame=True,
                     font={"size": font, "bold": True})
            if c.mask:
                f["mask"] = c.mask
            foot.append(f)
        elif not labelled:
            foot.append(text([x, 0, w, 7], total_label, align="center", frame=True, font={"size": font, "bold": True}))
            labelled = True
        else:
            foot.append(text([x, 0, w, 7], "", frame=True))
    bands = [band("detailHeader", 7, head, ds), band("detail", row, body, ds)]
    if totals:
        bands.append(band("detailFooter", 7, foot, ds))
    return bands


def fields_grid(pairs, width, top=0, per_row=3, h=6, font=10):
    """"名称：[变量]" cells, per_row to a line. A pair may span cells: (label, expr, span)."""
    items, col, y = [], 0, top
    cell = width / per_row
    for p in pairs:
        label, expr = p[0], p[1]
        span = p[2] if len(p) > 2 else 1
        if col + span > per_row:
            col, y = 0, y + h
        items.append(text([round(col * cell, 1), y, round(cell * span, 1), h], "%s：%s" % (label, expr),
                          font={"size": font}))
        col += span
        if col >= per_row:
            col, y = 0, y + h
    if col:
        y += h
    return items, y


def heading(width, title_expr, sub=True):
    items = [text([0, 0, width, 10], title_expr, align="center", font={"size": 16, "bold": True})]
    y = 10
    if sub:
        items.append(text([0, y, width, 5], "地址：[单据地址]    电话：[单据电话]", align="center", font={"size": 9}))
        y += 6
    return items, y


def signatures(width, names, top=2, font=10):
    cell = width / len(names)
    return [text([round(i * cell, 1), top, round(cell, 1), 7], n if "[" in n else n + "：______",
                 font={"size": font}) for i, n in enumerate(names)]


def footer(width):
    return band("pageFooter", 6, [
        text([0, 0, width / 2, 6], "打印日期：[打印日期]  操作员：[操作员]", font={"size": 8}),
        text([width / 2, 0, width / 2, 6], "第 [PAGE] 页，共 [PAGES] 页", align="right", font={"size": 8})])


def bill(paper, landscape, title_expr, info, ds, cols, summary_pairs, signs, per_row=3):
    width = content_width(paper, landscape)
    items, y = heading(width, title_expr)
    grid, y = fields_grid(info, width, top=y + 1, per_row=per_row)
    items += grid
    bands = [band("title", y + 2, items)]
    bands += table(ds, cols, width)
    summ, sy = fields_grid(summary_pairs, width, top=1, per_row=per_row) if summary_pairs else ([], 0)
    sig = signatures(width, signs, top=sy + 2)
    bands.append(band("summary", sy + 11, summ + sig))
    bands.append(footer(width))
    return {"format": "tavk-report", "version": 1, "page": page(paper, landscape),
            "font": {"family": "Noto Sans CJK SC", "size": 10}, "bands": bands}


def listing(paper, landscape, title_expr, ds, cols, note=None, totals=False):
    width = content_width(paper, landscape)
    items, y = heading(width, title_expr, sub=False)
    items.append(text([0, y, width, 6], note or "共 [COUNT(%s)] 条    打印日期：[打印日期]" % ds, align="right",
                      font={"size": 9}))
    bands = [band("title", y + 8, items)]
    bands += table(ds, cols, width, totals=totals)
    bands.append(footer(width))
    return {"format": "tavk-report", "version": 1, "page": page(paper, landscape),
            "font": {"family": "Noto Sans CJK SC", "size": 10}, "bands": bands}


MONEY = "0.00"
QTY = "0.##"
PRICE = "0.00##"

templates = {}

# ---- purchasing
templates["商品进货单"] = bill(
    "A5", True, "[单据标题]",
    [("供货商", "[供货商名称]", 2), ("单号", "[进货单号]"), ("进货日期", "[进货时间]"), ("入库仓库", "[入库仓库]"),
     ("业务员", "[业务员]")],
    "进货明细",
    [Col("序号", None, 10, "center"), Col("商品名称", "商品名称", -3), Col("单位", "单位", 14, "center"),
     Col("数量", "数量", 22, "right", QTY, True), Col("单价", "商品价格", 26, "right", PRICE),
     Col("金额", "小计", 32, "right", MONEY, True)],
    [("本单金额", "[总金额]")],
    ["制单：[操作员]", "业务员", "仓管", "供货商签字"])
templates["商品进货单"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

templates["采购商品序列号条码"] = listing(
    "A4", False, "[序号单据标题]", "序列号明细",
    [Col("序号", None, 12, "center"), Col("类别", "商品类别", -1), Col("商品名称", "商品名称", -2),
     Col("规格", "规格", -1), Col("单位", "单位", 14, "center"), Col("序列号/条码", "条形码", -2)],
    note="供货商：[供货商名称]    进货单号：[进货单号]    进货日期：[进货时间]    共 [COUNT(序列号明细)] 个")

templates["采购订单"] = bill(
    "A4", False, "[单据标题]",
    [("订单号", "[采购订单号]"), ("订单日期", "[订单日期]"), ("交货日期", "[交货日期]"),
     ("供货商", "[供货商名称]", 2), ("付款方式", "[付款方式]"), ("联系人", "[联系人]"), ("电话", "[联系电话]"),
     ("传真", "[传真号码]"), ("地址", "[联系地址]", 3)],
    "采购订单",
    [Col("序号", None, 10, "center"), Col("商品名称", "品名", -3), Col("规格", "商品规格", -1),
     Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
     Col("单价", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True)],
    [("订单金额", "[总金额]"), ("备注", "[订单备注]", 2)],
    ["制单：[制单人员]", "采购员", "审核", "供货商确认"])
templates["采购订单"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

# ---- stock documents
templates["产品报溢报损单"] = bill(
    "A5", True, "[单据标题]",
    [("单号", "[业务单号]"), ("业务类型", "[单据类型]"), ("业务日期", "[业务日期]"), ("仓库", "[所属仓库]"),
     ("部门", "[所属部门]"), ("经办人", "[经办人员]")],
    "产品报溢报损明细",
    [Col("序号", None, 10, "center"), Col("类别", "商品类别", -1), Col("商品名称", "商品名称", -3),
     Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
     Col("单价", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True)],
    [("发生金额", "[总金额]"), ("备注", "[业务备注]", 2)],
    ["制单：[制单人员]", "经办人", "仓管", "审核"])
templates["产品报溢报损单"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

# Stock-taking: the counting list (M1) and the sheet with its gains and losses (M2).
templates["仓库盘点表"] = listing(
    "A4", False, "[标题]", "仓库盘点明细",
    [Col("序号", None, 12, "center"), Col("类别", "商品类别", -2), Col("商品名称", "品名", -4),
     Col("单位", "单位", 14, "center"), Col("系统数量", "现存数量", 24, "right", QTY),
     Col("盘点数量", "数量", 24, "right", QTY)],
    note="仓库：[仓库名字]    盘点日期：[盘点时间]    共 [COUNT(仓库盘点明细)] 种    机器号：[机器号]")

templates["仓库盘点明细表"] = bill(
    "A4", False, "[标题]",
    [("盘点单号", "[盘点单号]"), ("盘点日期", "[盘点日期]"), ("盘点仓库", "[仓库名字]"),
     ("点算员工", "[点算员工]"), ("制单员", "[制单员]"), ("机器号", "[机器号]")],
    "仓库盘点明细",
    [Col("序号", None, 10, "center"), Col("类别", "商品类别", -2), Col("商品名称", "品名", -4),
     Col("单位", "单位", 12, "center"), Col("盘点数量", "数量", 22, "right", QTY, True),
     Col("系统数量", "现存数量", 22, "right", QTY, True), Col("成本价", "平均价", 22, "right", MONEY),
     Col("盈亏金额", "差价", 28, "right", MONEY, True)],
    [("盈亏总额", "[盈亏总额]"), ("备注", "[备注]", 2)],
    ["制单：[制单员]", "点算员工：[点算员工]", "仓管", "审核"])

templates["仓库调拨单1"] = bill(
    "A5", True, "[单据标题]",
    [("调拨单号", "[调拨单号]"), ("调拨日期", "[调拨日期]"), ("经手人", "[经手人]"), ("调出仓库", "[调出仓库]"),
     ("调入仓库", "[调入仓库]"), ("制单人", "[制单人员]")],
    "商品调货明细",
    [Col("序号", None, 10, "center"), Col("类别", "商品类别", -1), Col("商品名称", "商品名称", -3),
     Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
     Col("成本价", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True)],
    [("商品金额", "[总金额]"), ("备注", "[备注]", 2)],
    ["打印：[操作员]", "调出仓管", "调入仓管", "经手人"])
templates["仓库调拨单1"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

templates["仓库进仓单"] = bill(
    "A5", True, "[单据标题]",
    [("进仓单号", "[进仓单号]"), ("进仓日期", "[进仓日期]"), ("进仓仓库", "[进仓仓库]"), ("送料部门", "[进仓部门]"),
     ("送料员工", "[送料人员]"), ("仓管人员", "[仓管人员]")],
    "产品进仓明细",
    [Col("序号", None, 10, "center"), Col("商品名称", "商品名称", -3), Col("件数", "件数量", 14, "right", "0"),
     Col("件单位", "件单位", 14, "center"), Col("每件", "件规格", 14, "right", "0"),
     Col("总数量", "数量", 22, "right", QTY, True), Col("单位", "单位", 14, "center"),
     Col("成本价", "商品价格", 24, "right", PRICE), Col("金额", "小计", 30, "right", MONEY, True)],
    [("进仓商品总值", "[总金额]"), ("备注", "[进仓备注]", 2)],
    ["制单：[制单人员]", "送料员", "仓管员", "审核"])
templates["仓库进仓单"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

templates["产品拆分单"] = bill(
    "A5", True, "[单据标题]",
    [("拆分单号", "[拆分单号]"), ("拆分日期", "[拆分日期]"), ("拆分仓库", "[拆分仓库]"),
     ("拆分商品", "[拆分商品]", 2), ("类别", "[商品类别]"),
     ("拆分数量", "[拆分数量] [商品单位]"), ("成本价格", "[成本价格]"), ("成本总金额", "[成本总金额]"),
     ("部门", "[所属部门]"), ("经办人", "[经办人员]")],
    "产品拆分明细",
    [Col("序号", None, 10, "center"), Col("类别", "商品类别", -1), Col("拆分后商品名称", "品名", -3),
     Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
     Col("单价", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True)],
    [("拆分总金额", "[拆分总金额]"), ("备注", "[业务备注]", 2)],
    ["制单：[制单人员]", "经办人", "仓管", "审核"])
templates["产品拆分单"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

# ---- returns: to a supplier, from a customer
templates["商品采购退货单"] = bill(
    "A5", True, "[单据标题]",
    [("供货商", "[供货商名称]", 2), ("退货单号", "[退回单号]"), ("退回日期", "[退回日期]"), ("出库仓库", "[出库仓库]"),
     ("经办人", "[经办人员]")],
    "进货明细",
    [Col("序号", None, 10, "center"), Col("类别", "商品类别", -1), Col("商品名称", "品名", -3),
     Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
     Col("退回价格", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True),
     Col("备注", "商品备注", 30)],
    [("退货金额", "[总金额]")],
    ["制单：[操作员]", "经办人", "仓管", "供货商签收"])
templates["商品采购退货单"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

templates["商品销售退货单"] = bill(
    "A5", True, "[单据标题]",
    [("退货客户", "[退货客户名称]", 2), ("退货单号", "[退回单号]"), ("退回日期", "[退回日期]"), ("回收仓库", "[回收仓库]"),
     ("经办人", "[经办人员]")],
    "退货明细",
    [Col("序号", None, 10, "center"), Col("类别", "商品类别", -1), Col("商品名称", "品名", -3),
     Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
     Col("退货价格", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True),
     Col("原销售单号", "商品备注", 30)],
    [("退货金额", "[总金额]")],
    ["制单：[操作员]", "经办人", "仓管", "客户签收"])
templates["商品销售退货单"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

SUPPLIER_COLS = [Col("序号", None, 12, "center"), Col("供货商名称", "名称", -3), Col("联系人", "联系人", -1),
                 Col("电话", "电话", -2), Col("传真", "传真", -2), Col("地区", "地区", -1), Col("地址", "地址", -4)]
templates["供货商资料明细表-所有"] = listing("A4", True, "[单据标题]", "供货商明细记录", SUPPLIER_COLS)
templates["供货商返修资料"] = listing(
    "A4", True, "[公司名称]供货商返修联系表", "供货商明细记录",
    [Col("序号", None, 12, "center"), Col("供货商名称", "名称", -3), Col("联系人", "联系人", -1),
     Col("部门", "部门", -1), Col("电话", "电话", -2), Col("传真", "传真", -2), Col("地址", "地址", -4),
     Col("返修记录", "简介", -3)])

# One supplier per card.
w = content_width("A4", False)
card = []
rows = [("供货商名称", "名称", "联系人", "联系人"), ("电话", "电话", "传真", "传真"),
        ("部门", "部门", "职位", "职位"), ("地区", "地区", "电子联系", "电子联系")]
y = 2
for a, fa, b, fb in rows:
    card.append(text([0, y, 24, 7], a, frame=True, fill="#f2f2f2"))
    card.append(text([24, y, w / 2 - 24, 7], "[供货商明细记录.%s]" % fa, frame=True))
    card.append(text([w / 2, y, 24, 7], b, frame=True, fill="#f2f2f2"))
    card.append(text([w / 2 + 24, y, w / 2 - 24, 7], "[供货商明细记录.%s]" % fb, frame=True))
    y += 7
for a, f, h in (("地址", "地址", 7), ("账号", "账号", 10), ("简介", "简介", 14)):
    card.append(text([0, y, 24, h], a, frame=True, fill="#f2f2f2"))
    card.append(text([24, y, w - 24, h], "[供货商明细记录.%s]" % f, frame=True, wrap=True, valign="top"))
    y += h
items, hy = heading(w, "[单据标题]", sub=False)
templates["供货商资料明细表-单条"] = {
    "format": "tavk-report", "version": 1, "page": page("A4"), "font": {"family": "Noto Sans CJK SC", "size": 10},
    "bands": [band("title", hy + 2, items), band("detail", y + 6, card, "供货商明细记录"), footer(w)]}

# ---- products
templates["商品报价表"] = listing(
    "A4", False, "[公司名称]商品报价表", "报价商品资料",
    [Col("序号", None, 12, "center"), Col("类别", "类别", -2), Col("商品名称", "品名", -4), Col("规格", "规格", -2),
     Col("单位", "单位", 14, "center"), Col("报价", "报价", 24, "right", MONEY),
     Col("贵宾价", "贵宾价", 24, "right", MONEY)],
    note="电话：[单据电话]    地址：[单据地址]    日期：[打印日期]")
templates["商品明细表"] = listing(
    "A4", True, "[公司名称]商品明细表", "商品基本资料",
    [Col("序号", None, 12, "center"), Col("条形码", "条形码", -3), Col("商品名称", "品名", -4),
     Col("规格", "规格", -2), Col("类别", "类别", -2), Col("单位", "单位", 14, "center"),
     Col("进价", "进价", 24, "right", PRICE), Col("报价", "报价", 24, "right", MONEY),
     Col("一级价", "一级价", 24, "right", MONEY), Col("现有库存", "现有库存", 26, "right", QTY, True)],
    totals=True)

# ---- customers
templates["客户明细报表"] = listing(
    "A4", True, "[标题]", "客户明细记录",
    [Col("序号", None, 12, "center"), Col("客户名称", "名称", -3), Col("联系人", "联系人", -1),
     Col("电话", "电话", -2), Col("传真", "传真", -2), Col("地区", "地区", -1), Col("地址", "地址", -4)],
    note="制表：[制单人员]    共 [COUNT(客户明细记录)] 户    打印日期：[打印日期]")

# ---- sales bills
SALE_INFO = [("客户", "[客户名称]", 2), ("单号", "[Pos单号]"), ("联系人", "[联系人]"), ("电话", "[客户电话]"),
             ("销售日期", "[销售时间]"), ("地址", "[客户地址]", 2), ("仓库", "[仓库]")]
SALE_COLS = [Col("序号", None, 10, "center"), Col("商品名称", "品名", -3), Col("规格", "规格", -1),
             Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
             Col("单价", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True)]
SALE_TOTALS = [("销售金额", "[销售金额]"), ("折扣金额", "[折扣金额]"), ("应收金额", "[总金额]")]
SALE_SIGNS = ["制单：[操作员]", "业务员：[业务员]", "仓管", "客户签收"]


def money_masks(t, names):
    """Amount variables in the summary shown as money."""
    for b in t["bands"]:
        if b["band"] == "summary":
            for it in b["items"]:
                if any(n in it.get("text", "") for n in names):
                    it["mask"] = "￥,0.00"


templates["商品销售单1"] = bill("A5", True, "[单据标题]", SALE_INFO, "POS销售", SALE_COLS, SALE_TOTALS, SALE_SIGNS)
templates["商品销售单2"] = bill(
    "A4", False, "[单据标题]", SALE_INFO, "POS销售",
    [Col("序号", None, 10, "center"), Col("条形码", "条形码", -2), Col("商品名称", "品名", -3),
     Col("规格", "规格", -1), Col("单位", "单位", 12, "center"), Col("数量", "数量", 20, "right", QTY, True),
     Col("单价", "商品价格", 24, "right", PRICE), Col("金额", "小计", 30, "right", MONEY, True),
     Col("备注", "商品备注", -2)],
    SALE_TOTALS, SALE_SIGNS)
templates["商品销售单3"] = bill(
    "A4", False, "[单据标题]", [("客户", "[客户名称]", 2), ("单号", "[Pos单号]"), ("销售日期", "[销售时间]"),
                            ("业务员", "[业务员]"), ("仓库", "[仓库]")], "POS销售",
    [Col("序号", None, 10, "center"), Col("商品名称", "品名", -3), Col("单位", "单位", 14, "center"),
     Col("数量", "数量", 24, "right", QTY, True), Col("单价", "商品价格", 28, "right", PRICE),
     Col("金额", "小计", 34, "right", MONEY, True)],
    [("应收金额", "[总金额]"), ("整数金额", "[取整总金额]")], ["制单：[操作员]", "送货人", "客户签收"])
templates["商品销售单-税"] = bill(
    "A4", False, "[单据标题]", SALE_INFO, "POS销售", SALE_COLS,
    [("销售金额", "[销售金额]"), ("折扣比例", "[折扣比例]"), ("折扣金额", "[折扣金额]"),
     ("税率", "[税收比率]"), ("税额", "[扣税金额]"), ("价税合计", "[总金额]")],
    SALE_SIGNS)
for name in ("商品销售单1", "商品销售单2", "商品销售单-税"):
    money_masks(templates[name], ["[销售金额]", "[折扣金额]", "[总金额]", "[扣税金额]"])
money_masks(templates["商品销售单3"], ["[总金额]", "[取整总金额]"])

templates["销售商品序列号条码"] = listing(
    "A4", False, "[序号单据标题]", "序列号明细",
    [Col("序号", None, 12, "center"), Col("类别", "商品类别", -1), Col("商品名称", "商品名称", -2),
     Col("规格", "规格", -1), Col("单位", "单位", 14, "center"), Col("序列号/条码", "条形码", -2)],
    note="客户：[客户名称]    销售单号：[Pos单号]    销售日期：[销售时间]    共 [COUNT(序列号明细)] 个")

templates["客户发货报表"] = bill(
    "A4", False, "[公司名称]发货单",
    [("收货客户", "[客户名称]", 2), ("单号", "[Pos单号]"), ("联系人", "[联系人]"), ("电话", "[客户电话]"),
     ("发货日期", "[销售时间]"), ("送货地址", "[客户地址]", 2), ("发货仓库", "[仓库]")],
    "POS销售",
    [Col("序号", None, 10, "center"), Col("商品名称", "品名", -3), Col("规格", "规格", -2),
     Col("单位", "单位", 16, "center"), Col("数量", "数量", 26, "right", QTY, True), Col("备注", "商品备注", -2)],
    [], ["发货：[操作员]", "送货人", "收货人签字", "收货日期"])

# A receipt roll, 80 mm wide.
rw = 72
receipt = {
    "format": "tavk-report", "version": 1,
    "page": {"paper": "Custom", "width": 80, "height": 200,
             "margins": {"left": 4, "top": 4, "right": 4, "bottom": 4}},
    "font": {"family": "Noto Sans CJK SC", "size": 9},
    "bands": [
        band("title", 26, [
            text([0, 0, rw, 8], "[公司名称]", align="center", font={"size": 12, "bold": True}),
            text([0, 8, rw, 5], "单号：[Pos单号]", font={"size": 8}),
            text([0, 13, rw, 5], "时间：[销售时间]", font={"size": 8}),
            text([0, 18, rw, 5], "客户：[客户名称]  收银：[操作员]", font={"size": 8}),
            line(0, 24.5, rw)]),
        band("detailHeader", 5, [
            text([0, 0, 34, 5], "商品", font={"size": 8, "bold": True}),
            text([34, 0, 12, 5], "数量", align="right", font={"size": 8, "bold": True}),
            text([46, 0, 12, 5], "单价", align="right", font={"size": 8, "bold": True}),
            text([58, 0, 14, 5], "金额", align="right", font={"size": 8, "bold": True})], "POS销售"),
        band("detail", 5, [
            text([0, 0, 34, 5], "[POS销售.品名]", font={"size": 8}),
            text([34, 0, 12, 5], "[POS销售.数量]", align="right", mask=QTY, font={"size": 8}),
            text([46, 0, 12, 5], "[POS销售.商品价格]", align="right", mask=MONEY, font={"size": 8}),
            text([58, 0, 14, 5], "[POS销售.小计]", align="right", mask=MONEY, font={"size": 8})], "POS销售"),
        band("summary", 30, [
            line(0, 1, rw),
            text([0, 2, rw, 5], "件数：[SUM(POS销售.数量)]", mask=QTY, font={"size": 9}),
            text([0, 7, rw, 5], "折扣：[折扣金额]", mask="0.00", font={"size": 9}),
            text([0, 12, rw, 6], "应收：[总金额]", mask="￥,0.00", font={"size": 11, "bold": True}),
            text([0, 19, rw, 5], "电话：[单据电话]", font={"size": 8}),
            text([0, 24, rw, 5], "谢谢惠顾，欢迎再次光临！", align="center", font={"size": 8})]),
    ]}
templates["销售小票"] = receipt

# ---- sales orders
ORDER_INFO = [("客户", "[客户名称]", 2), ("订单号", "[订单单号]"), ("联系人", "[联系人]"), ("电话", "[联系电话]"),
              ("传真", "[传真]"), ("订单日期", "[订单日期]"), ("交货日期", "[交货日期]"), ("客户单号", "[客户订单号]"),
              ("送货地址", "[送货地址]", 3)]
ORDER_COLS = [Col("序号", None, 10, "center"), Col("商品名称", "品名", -3), Col("规格", "商品规格", -1),
              Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
              Col("单价", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True)]
templates["销售订单-普通"] = bill("A5", True, "[单据标题]", ORDER_INFO, "POS销售", ORDER_COLS,
                              [("订单金额", "[总金额]")], ["制单：[制单人员]", "业务员", "客户确认"])
templates["销售订单-A4"] = bill(
    "A4", False, "[单据标题]", ORDER_INFO, "POS销售",
    [Col("序号", None, 10, "center"), Col("条形码", "条形码", -2), Col("商品名称", "品名", -3),
     Col("规格", "商品规格", -1), Col("单位", "单位", 12, "center"), Col("数量", "数量", 20, "right", QTY, True),
     Col("单价", "商品价格", 24, "right", PRICE), Col("金额", "小计", 30, "right", MONEY, True),
     Col("备注", "商品备注", -2)],
    [("订单金额", "[总金额]")], ["制单：[制单人员]", "业务员", "审核", "客户确认"])
for name in ("销售订单-普通", "销售订单-A4"):
    money_masks(templates[name], ["[总金额]"])
templates["销售进货需求订单"] = bill(
    "A4", False, "[公司名称]销售进货需求单",
    [("客户", "[客户名称]", 2), ("订单号", "[订单单号]"), ("订单日期", "[订单日期]"), ("交货日期", "[交货日期]"),
     ("客户单号", "[客户订单号]")],
    "POS销售",
    [Col("序号", None, 10, "center"), Col("商品名称", "品名", -3), Col("规格", "商品规格", -2),
     Col("单位", "单位", 14, "center"), Col("订购数量", "数量", 24, "right", QTY, True),
     Col("已交数量", "完成数量", 24, "right", QTY, True), Col("现有库存", "现库存", 24, "right", QTY),
     Col("备注", "商品备注", -2)],
    [], ["制单：[制单人员]", "采购", "生产", "仓管"])

# ---- staff
# One employee per form, as filled in on joining.
w = content_width("A4", False)
form = []
rows = [("姓名", "名字", "性别", "性别"), ("出生日期", "出生日期", "身份证号", "身份证号"),
        ("籍贯", "籍贯", "婚姻状况", "婚姻状况"), ("学历", "学历", "联系电话", "联系电话"),
        ("部门", "入职部门", "职位", "职位"), ("参加工作", "工作时间", "入职时间", "入职时间"),
        ("基本工资", "基本工资", "特岗补贴", "特岗补贴"), ("银行账户", "银行账户", "开户人", "开户人")]
y = 2
for a, fa, b, fb in rows:
    form.append(text([0, y, 24, 7], a, frame=True, fill="#f2f2f2"))
    form.append(text([24, y, w / 2 - 24, 7], "[员工详细资料.%s]" % fa, frame=True))
    form.append(text([w / 2, y, 24, 7], b, frame=True, fill="#f2f2f2"))
    form.append(text([w / 2 + 24, y, w / 2 - 24, 7], "[员工详细资料.%s]" % fb, frame=True))
    y += 7
for n in form:
    if n["text"] in ("[员工详细资料.基本工资]", "[员工详细资料.特岗补贴]"):
        n["mask"] = MONEY
form.append(text([0, y, 24, 7], "家庭地址", frame=True, fill="#f2f2f2"))
form.append(text([24, y, w - 24, 7], "[员工详细资料.家庭地址]", frame=True))
y += 7
form += signatures(w, ["员工签名", "部门负责人", "审批"], top=y + 4)
items, hy = heading(w, "[公司名称]员工资料报填表", sub=False)
items.append(text([0, hy, w, 6], "部门：[所属部门]    职务：[工作职务]    打印日期：[打印日期]", align="right",
                  font={"size": 9}))
templates["员工资料报填表"] = {
    "format": "tavk-report", "version": 1, "page": page("A4"), "font": {"family": "Noto Sans CJK SC", "size": 10},
    "bands": [band("title", hy + 8, items), band("detail", y + 18, form, "员工详细资料"), footer(w)]}

templates["员工计件工序明细表"] = listing(
    "A4", False, "[公司名称]计件工序明细表", "计件工序明细",
    [Col("序号", None, 12, "center"), Col("工序名称", "工序名称", -4), Col("助记码", "助记码", -2),
     Col("计件价格", "计件价格", 30, "right", PRICE)])

# ---- payroll: the month's payroll, one employee's piece work, the bank list,
# and the lists of the wage-entry screen.
PAYROLL_PARTS = [("基本工资", "基本工资"), ("特岗", "特岗补贴"), ("养老", "养老补贴"), ("交通", "交通补贴"),
                 ("医疗", "医疗补贴"), ("其它", "其它补贴"), ("加班/工时", "加班工资"), ("计件", "计件工资"),
                 ("奖金", "奖金"), ("扣发", "扣发金额")]
templates["员工工资详细报表"] = listing(
    "A4", True, "[公司名称][统计工资年月]员工工资表", "工资生成资料",
    [Col("序号", None, 9, "center"), Col("部门", "部门名称", -1), Col("工号", "员工编号", 11, "center"),
     Col("姓名", "名字", 16)] +
    [Col(c, f, 18, "right", MONEY, True) for c, f in PAYROLL_PARTS] +
    [Col("实发金额", "实发金额", 24, "right", MONEY, True)],
    note="统计年月：[统计工资年月]    共 [COUNT(工资生成资料)] 人    打印日期：[打印日期]", totals=True)
for band_ in templates["员工工资详细报表"]["bands"]:
    for item in band_["items"]:
        if item.get("font", {}).get("size") == 9 and band_["band"] in ("detailHeader", "detail", "detailFooter"):
            item["font"]["size"] = 8
templates["员工计件工资明细报表"] = listing(
    "A4", False, "[公司名称][统计工资年月]员工计件工资明细", "计件工资明细",
    [Col("序号", None, 10, "center"), Col("姓名", "员工姓名", 18), Col("生产日期", "日期", 22, "center"),
     Col("工序", "工序名称", -2), Col("件数", "单位1", 18, "right", QTY, True),
     Col("数量", "数量", 22, "right", QTY, True), Col("单件工价", "单件工价", 22, "right", "0.0000"),
     Col("金额", "金额", 28, "right", MONEY, True)],
    note="统计年月：[统计工资年月]    打印日期：[打印日期]", totals=True)
templates["员工工资银行转账"] = listing(
    "A4", False, "[公司名称][统计工资年月]员工工资银行转账表", "工资生成资料",
    [Col("序号", None, 10, "center"), Col("工号", "员工编号", 14, "center"), Col("姓名", "名字", 20),
     Col("开户人", "开户人", 20), Col("银行账户", "银行账户", -1), Col("转账金额", "实发金额", 32, "right", MONEY, True)],
    note="统计年月：[统计工资年月]    打印日期：[打印日期]", totals=True)
WAGE_NOTE = "[查询方式]  [查询内容]  日期：[开始日期] 至 [结束日期]    总计：[总计工资]"
templates["员工计工工资明细"] = listing(
    "A4", True, "[公司名称]员工计天/计时/加班工资明细", "计工工资明细",
    [Col("序号", None, 10, "center"), Col("录入号", "录入单号", 16, "center"), Col("姓名", "雇员姓名", 20),
     Col("部门", "工作部门", -1), Col("计工", "计工类别", 14, "center"), Col("工作日期", "工作日期", 24, "center"),
     Col("数量", "数量", 20, "right", QTY, True), Col("单位", "单位", 12, "center"),
     Col("工资", "工资", 24, "right", PRICE), Col("小计", "金额", 30, "right", MONEY, True)],
    note=WAGE_NOTE, totals=True)
templates["员工计件工资明细"] = listing(
    "A4", True, "[公司名称]员工计件工资明细", "计件工资明细",
    [Col("序号", None, 10, "center"), Col("录入号", "录入单号", 16, "center"), Col("姓名", "员工姓名", 20),
     Col("部门", "所属部门", -1), Col("工序", "工序名称", -1), Col("生产日期", "日期", 24, "center"),
     Col("件数", "单位1", 18, "right", QTY, True), Col("数量", "数量", 22, "right", QTY, True),
     Col("单件工价", "单件工价", 22, "right", "0.0000"), Col("金额", "金额", 30, "right", MONEY, True)],
    note=WAGE_NOTE, totals=True)
for name, ds, what, date in (("员工计罚工资明细", "计罚工资明细", "扣罚", "扣罚日期"),
                             ("员工计奖工资明细", "计奖工资明细", "奖励", "奖励日期")):
    templates[name] = listing(
        "A4", True, "[公司名称]员工%s工资明细" % what, ds,
        [Col("序号", None, 10, "center"), Col("录入号", "录入号", 16, "center"), Col("姓名", "雇员名字", 20),
         Col("部门", "所属部门", -1), Col("项目", what + "项目", -1), Col("备注", "备注", -1),
         Col(date, date, 24, "center"), Col("数量", "数量", 18, "right", QTY, True), Col("单位", "单位", 12, "center"),
         Col(what, what, 22, "right", PRICE), Col("金额", "金额", 30, "right", MONEY, True)],
        note=WAGE_NOTE, totals=True)

# Receipts and payments of many bills: the settled bills of one document.
for name, ds, who, open_caption, now_caption, signs in (
        ("收款明细表", "收款明细", [("收款单号", "[收款单号]"), ("收款日期", "[收款日期]"), ("收款方式", "[收款方式]"),
                                ("借款单位", "[借款单位]", 2), ("收款去向", "[收款去向]"), ("备注", "[备注]", 2),
                                ("收款员", "[收款员]")],
         "未收金额", "本次收款", ["收款员：[收款员]", "客户签收", "审核"]),
        ("付款明细表", "付款明细", [("付款单号", "[付款单号]"), ("付款日期", "[付款日期]"), ("付款方式", "[付款方式]"),
                                ("付款单位", "[付款单位]", 2), ("付款来源", "[付款来源]"), ("备注", "[备注]", 2),
                                ("付款员", "[付款员]")],
         "未付金额", "本次付款", ["付款员：[付款员]", "供货商签收", "审核"])):
    templates[name] = bill(
        "A4", False, "[单据标题]", who, ds,
        [Col("序号", None, 9, "center"), Col("单据号", "单据号", 31), Col("业务日期", "业务日期", 19, "center"),
         Col("摘要", "备注", -1), Col("单据金额", "总金额", 25, "right", MONEY, True),
         Col("已结算", "结算金额", 25, "right", MONEY, True), Col(open_caption, "未收金额", 25, "right", MONEY, True),
         Col(now_caption, "本次款项", 25, "right", MONEY, True)],
        [("本单合计", "[SUM(%s.本次款项)]" % ds)], signs)
    templates[name]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

# ---- repair service: the job's slips (variables only) and its bill with parts.
REPAIR_JOB = [("报障单号", "[报障单号]"), ("维护单号", "[维护单号]"), ("报障日期", "[报障日期]"),
              ("客户名称", "[客户名称]", 2), ("联系人", "[联系人]"), ("联系电话", "[电话]"),
              ("联系地址", "[地址]", 2), ("品牌型号", "[品牌型号]", 2), ("机器编号", "[机器编号]"),
              ("故障类别", "[故障类别]"), ("服务类别", "[服务类别]"), ("规定完成", "[规定日期]"),
              ("回执单号", "[回执单号]"), ("维护单位", "[维护单位]"), ("维护人员", "[维护人员]")]
REPAIR_CHARGES = [("上门服务费", "[上门服务费]"), ("维护收费", "[维护收费]"), ("配件收费", "[配件收费]"),
                  ("合共收费", "[合共收费]"), ("已收金额", "[已收金额]"), ("尚欠款", "[尚欠款]")]


def repair_card(title_expr, info, texts, signs, charges=None):
    width = content_width("A5", True)
    items, y = heading(width, title_expr)
    grid, y = fields_grid(info, width, top=y + 1)
    items += grid
    for label, expr in texts:
        items.append(text([0, y + 1, 22, 12], label, frame=True, fill="#f2f2f2"))
        items.append(text([22, y + 1, width - 22, 12], expr, frame=True, wrap=True, valign="top"))
        y += 12
    if charges:
        cg, y2 = fields_grid(charges, width, top=y + 2)
        items += cg
        y = y2
    items += signatures(width, signs, top=y + 3)
    return {"format": "tavk-report", "version": 1, "page": page("A5", True),
            "font": {"family": "Noto Sans CJK SC", "size": 10},
            "bands": [band("title", y + 12, items), footer(width)]}


templates["报障派单"] = repair_card("[单据标题]", REPAIR_JOB, [("故障原因", "[故障原因]"), ("备    注", "[备注]")],
                                  ["接单：[操作员]", "维护人员", "客户签名"])
templates["报障回执"] = repair_card(
    "[单据标题]", REPAIR_JOB, [("故障原因", "[故障原因]"),
                              ("说    明", "凭本回执取机；请在规定时间后来电查询维修进度。")],
    ["接单：[操作员]", "客户签名"])
templates["维护单据1"] = repair_card(
    "[单据标题]", REPAIR_JOB, [("故障原因", "[故障原因]"), ("解决办法", "[解决办法]")],
    ["维护人员：[维护人员]", "客户验收", "审核"], REPAIR_CHARGES)
templates["维护单据"] = bill(
    "A4", False, "[单据标题]", REPAIR_JOB + [("故障原因", "[故障原因]", 3), ("解决办法", "[解决办法]", 3),
                                            ("配件单号", "[配件单号]")],
    "维护配件",
    [Col("序号", None, 10, "center"), Col("配件名称", "品名", -3), Col("规格", "规格", -1),
     Col("单位", "单位", 14, "center"), Col("数量", "数量", 18, "right", QTY, True),
     Col("单价", "商品价格", 24, "right", PRICE), Col("金额", "商品小计", 28, "right", MONEY, True),
     Col("备注", "商品备注", -1)],
    REPAIR_CHARGES, ["维护人员：[维护人员]", "客户验收", "审核"])

# ---- brand PCs sold: one card per record, and the list.
def brand_pc_card(title, rows, texts, signs):
    w = content_width("A5", True)
    card, y = [], 0
    for a, fa, b, fb in rows:
        card.append(text([0, y, 24, 7], a, frame=True, fill="#f2f2f2"))
        card.append(text([24, y, w / 2 - 24, 7], "[新购机资料.%s]" % fa, frame=True))
        card.append(text([w / 2, y, 24, 7], b, frame=True, fill="#f2f2f2"))
        card.append(text([w / 2 + 24, y, w / 2 - 24, 7], "[新购机资料.%s]" % fb, frame=True))
        y += 7
    for label, expr, h in texts:
        card.append(text([0, y, 24, h], label, frame=True, fill="#f2f2f2"))
        card.append(text([24, y, w - 24, h], expr, frame=True, wrap=True, valign="top"))
        y += h
    card += signatures(w, signs, top=y + 3)
    items, hy = heading(w, "[单据标题]" + title)
    return {"format": "tavk-report", "version": 1, "page": page("A5", True),
            "font": {"family": "Noto Sans CJK SC", "size": 10},
            "bands": [band("title", hy + 2, items), band("detail", y + 14, card, "新购机资料"), footer(w)]}


templates["新装电脑保修卡"] = brand_pc_card(
    "电脑保修卡",
    [("客户名称", "客户名称", "联系人", "联系人"), ("联系电话", "电话", "回执单号", "回执单号"),
     ("机器型号", "商品名称", "购买日期", "销售日期"), ("序列号1", "序号1", "序列号2", "序号2"),
     ("保修期限", "保修", "销售单号", "销售单号")],
    [("联系地址", "[新购机资料.地址]", 7),
     ("保修说明", "凭本卡及购机回执在保修期内享受免费软件维护与硬件保修；人为损坏、私自拆修不在保修范围。", 14)],
    ["销售：[新购机资料.销售员工]", "调试：[新购机资料.调试员工]", "客户签名"])
templates["新装电脑登记资料"] = brand_pc_card(
    "客户资料登记卡",
    [("客户名称", "客户名称", "联系人", "联系人"), ("联系电话", "电话", "回执单号", "回执单号"),
     ("机器型号", "商品名称", "销售价格", "销售金额"), ("购买日期", "销售日期", "保修期限", "保修"),
     ("序列号1", "序号1", "序列号2", "序号2"), ("销售员工", "销售员工", "调试员工", "调试员工")],
    [("联系地址", "[新购机资料.地址]", 7), ("备    注", "[新购机资料.备注]", 10)],
    ["经办人", "客户签名"])
for n in templates["新装电脑登记资料"]["bands"][1]["items"]:
    if n["text"] == "[新购机资料.销售金额]":
        n["mask"] = "￥,0.00"
templates["新装电脑明细资料"] = listing(
    "A4", True, "[单据标题]购新机资料明细", "新购机资料",
    [Col("序号", None, 10, "center"), Col("销售单号", "销售单号", 30), Col("销售日期", "销售日期", 22),
     Col("机器型号", "商品名称", -3), Col("销售价格", "销售金额", 26, "right", MONEY, True),
     Col("客户名称", "客户名称", -3), Col("联系人", "联系人", -1), Col("电话", "电话", -2),
     Col("回执单号", "回执单号", -2), Col("序列号", "序号1", -2), Col("保修", "保修", 14, "center")],
    totals=True)
# Transfers between accounts: the voucher of one transfer (variables only).
w = content_width("A5", True)
items, y = heading(w, "[公司名称]转账凭证")
grid, y = fields_grid([("转账单号", "[转账单号]"), ("转账日期", "[转账日期]"), ("经手人", "[经手人]"),
                       ("转出账户", "[转出账户]", 2), ("转账金额", "[转账金额]"),
                       ("转入账户", "[转入账户]", 2), ("备注", "[转账备注]")], w, top=y + 2, h=8, font=11)
items += grid
items += signatures(w, ["制单：[操作员]", "出纳", "审核", "财务主管"], top=y + 8)
templates["转账凭证"] = {"format": "tavk-report", "version": 1, "page": page("A5", True),
                        "font": {"family": "Noto Sans CJK SC", "size": 10},
                        "bands": [band("title", y + 18, items), footer(w)]}

# The cash book: the listed cash-flow rows.
CASH_COLS = [Col("序号", None, 10, "center"), Col("单号", "单号", 31), Col("业务日期", "业务日期", 20, "center"),
             Col("款项类别", "款项类别", 22), Col("款项说明", "款项说明", -1), Col("机号", "机号", 9, "center"),
             Col("操作员", "操作员", 16), Col("收入金额", "收入金额", 24, "right", MONEY, True),
             Col("支出金额", "支出金额", 24, "right", MONEY, True), Col("账户", "收支账户", 20)]
for name, title, extra in (
        ("现金流量常用报表", "[公司标题]",
         [("查询方式", "[报表查询方式]"), ("状态", "[报表结算方式]"), ("查询内容", "[查询内容]"),
          ("开始日期", "[开始日期]"), ("结束日期", "[结束日期]"), ("查询机号", "[查询机号]")]),
        ("现金结算报表", "[公司标题1]",
         [("结算人员", "[开单人员]"), ("开始日期", "[开始日期]"), ("结束日期", "[结束日期]"),
          ("查询方式", "[报表查询方式]"), ("查询内容", "[查询内容]"), ("查询机号", "[查询机号]")])):
    t = bill("A4", True, title, extra, "现金流量资料", CASH_COLS,
             [("业务单数", "[查询单数]"), ("收入总额", "[总收入]"), ("开支总额", "[总开支]"), ("结余总额", "[余额]")],
             ["结算人：[开单人员]", "出纳", "审核"], per_row=4)
    t["bands"][0]["items"] = [i for i in t["bands"][0]["items"] if "单据地址" not in i["text"]]
    templates[name] = t

# The cash count of one account, with the accounts' book amounts.
t = bill("A4", False, "[公司名称]账户资金点算表",
         [("清点账户号码", "[清点账户号码]"), ("清点账户名称", "[清点账户名称]", 2),
          ("账面金额", "[现有账户金额]"), ("清点金额", "[清点账户金额]"), ("误差金额", "[清点误差金额]")],
         "账户资料", [Col("编号", "账户编号", 16, "center"), Col("账户号码", "账户号码", -1), Col("账户名称", "账户名称", -1),
                    Col("账面金额", "金额", 34, "right", MONEY, True)],
         [], ["点算人：[开单人员]", "交班人", "接班人"])
t["bands"][0]["items"] = [i for i in t["bands"][0]["items"] if "单据地址" not in i["text"]]
templates["账户点算报表"] = t

# The receivables and payables ledger: the listed open bills.
for name, partner, due in (("欠付款汇总表-客户", "未收款单位", "收款期限"), ("欠付款汇总表-供应商", "未付款单位", "付款期限")):
    t = bill("A4", True, "[公司名称][标题]",
             [("打印日期", "[打印日期]"), ("操作员", "[操作员]")], "欠付款结算明细",
             [Col("序号", None, 10, "center"), Col("单号", "单号", 31), Col("业务日期", "业务日期", 20, "center"),
              Col("单位", partner, -2), Col("备注", "备注", -1), Col("借款", "借款", 24, "right", MONEY, True),
              Col("贷款", "贷款", 24, "right", MONEY, True), Col("已结算", "结算金额", 24, "right", MONEY, True),
              Col("结余金额", "结余金额", 24, "right", MONEY, True), Col(due, "期限日期", 20, "center")],
             [("未收款项", "[结算总金额]"), ("未付款项", "[已结算金额]"), ("借贷差额", "[结算余额]")],
             ["制表：[操作员]", "审核"], per_row=3)
    t["bands"][0]["items"] = [i for i in t["bands"][0]["items"] if "单据地址" not in i["text"]]
    templates[name] = t
# ---- production
templates["产品配方表"] = bill(
    "A4", False, "[单据标题]",
    [("配方编号", "[配方编号]"), ("配方名称", "[配方名称]", 2), ("成品名称", "[成品名称]", 2), ("产品图号", "[产品图号]"),
     ("生产数量", "[数量] [单位]"), ("人工成本", "[人工成本]"), ("其它成本", "[其它成本]")],
    "产品配方明细",
    [Col("序号", None, 10, "center"), Col("所需物料", "所需品名", -3), Col("单位", "商品单位", 14, "center"),
     Col("数量", "数量", 22, "right", QTY, True), Col("损耗", "损耗", 18, "right", "0.##%"),
     Col("含损耗数量", "总数量", 24, "right", QTY, True), Col("最新进价", "最新进价", 24, "right", PRICE),
     Col("所需成本", "所需成本", 30, "right", MONEY, True)],
    [("基本成本", "[基本成本]"), ("总计成本", "[总计成本]"), ("单件成本", "[单件成本]"), ("备注", "[备注]", 3)],
    ["制表：[操作员]", "生产", "审核"])

templates["生产用料预算表"] = bill(
    "A4", False, "[单据标题]",
    [("预算单号", "[预算单号]"), ("输入日期", "[输入日期]"), ("交付日期", "[交付日期]"),
     ("产品名称", "[产品名称]", 2), ("生产数量", "[数量] [单位]"), ("配方", "[生产配方名称]", 2), ("产品图号", "[产品图号]"),
     ("客户订单号", "[客户订单号]"), ("客户名称", "[客户名称]", 2), ("生产类型", "[生产类型]"), ("状态", "[单据状态]")],
    "预算明细数据",
    [Col("序号", None, 10, "center"), Col("所需物料", "所需产品", -3), Col("单位", "单位", 14, "center"),
     Col("单件用量", "配方用量", 22, "right", "0.###"), Col("所需数量", "数量", 24, "right", QTY, True),
     Col("现有库存", "现有库存", 24, "right", QTY), Col("最新进价", "最新进价", 24, "right", PRICE),
     Col("所需成本", "所需成本", 30, "right", MONEY, True)],
    [("成本总计", "[成本总计]"), ("备注", "[备注]", 2)],
    ["制表：[操作员]", "生产", "采购", "审核"])

templates["生产流水单"] = bill(
    "A4", False, "[单据标题]",
    [("生产单号", "[生产单号]"), ("生产日期", "[生产日期]"), ("生产部门", "[生产部门]"),
     ("生产项目", "[生产项目]", 2), ("生产仓库", "[生产仓库]"),
     ("生产商品", "[生产商品]", 2), ("产出数量", "[产出数量] [商品单位]"), ("商品类别", "[商品类别]"),
     ("成品类别", "[报价类别]")],
    "生产管理用料",
    [Col("序号", None, 10, "center"), Col("所需物品", "所需品名", -3), Col("单位", "商品单位", 14, "center"),
     Col("数量", "数量", 22, "right", QTY, True), Col("损耗", "损耗", 18, "right", "0.##%"),
     Col("含损耗数量", "总数量", 24, "right", QTY, True), Col("成本均价", "最新进价", 24, "right", PRICE),
     Col("所需成本", "所需成本", 30, "right", MONEY, True)],
    [("人工成本", "[人工成本]"), ("其它成本", "[其它成本]"), ("基本成本", "[基本成本]"),
     ("成本总计", "[成本总计]"), ("单件成本", "[单件成本]")],
    ["制表：[操作员]", "生产部门", "仓管", "审核"])

for name, ds, word, sign in (("仓库领料单", "领料明细", "领料", "领料员工"), ("仓库退料单", "退料明细", "退料", "退料员工")):
    templates[name] = bill(
        "A5", True, "[单据标题]",
        [(word + "单号", "[%s单号]" % word), (word + "日期", "[%s日期]" % word), (word + "仓库", "[%s仓库]" % word),
         (word + "部门", "[%s部门]" % word), (word + "员工", "[%s员工]" % word), ("仓管人员", "[仓管人员]")],
        ds,
        [Col("序号", None, 10, "center"), Col("类别", "商品类别", -1), Col("商品名称", "商品名称", -3),
         Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
         Col("成本价", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True)],
        [(word + "金额", "[%s金额]" % word), ("备注", "[%s备注]" % word, 2)],
        ["制单：[操作员]", sign, "仓管人员", "审核"])
    templates[name]["bands"][-2]["items"][0]["mask"] = "￥,0.00"

templates["产品组装单"] = bill(
    "A5", True, "[单据标题]",
    [("装配单号", "[装配单号]"), ("装配日期", "[装配日期]"), ("装配仓库", "[装配仓库]"),
     ("装配商品", "[装配商品]", 2), ("类别", "[商品类别]"),
     ("装配数量", "[装配数量] [商品单位]"), ("成本价格", "[成本金额]"), ("部门", "[所属部门]"),
     ("经办人", "[经办人员]"), ("制单人员", "[制单人员]")],
    "产品组装明细",
    [Col("序号", None, 10, "center"), Col("类别", "商品类别", -1), Col("需要使用的商品名称", "品名", -3),
     Col("单位", "单位", 14, "center"), Col("数量", "数量", 22, "right", QTY, True),
     Col("单价", "商品价格", 26, "right", PRICE), Col("金额", "小计", 32, "right", MONEY, True)],
    [("成本总金额", "[成本总金额]"), ("备注", "[业务备注]", 2)],
    ["经办人", "仓管", "审核"])
templates["产品组装单"]["bands"][-2]["items"][0]["mask"] = "￥,0.00"
# ---- sales reports: the rows of the report screen, its query line and totals
QUERY_NOTE = "[查询类型1]：[查询内容1]  [查询类型2]：[查询内容2]  日期：[开始日期] 至 [结束日期]    打印日期：[打印日期]"
BILL_SUMS = [Col("销售总额", "销售总额", 30, "right", MONEY, True), Col("折扣金额", "折扣金额", 26, "right", MONEY, True),
             Col("应交税金", "应交税金", 24, "right", MONEY, True), Col("实收金额", "实收金额", 30, "right", MONEY, True)]
PROFIT_SUMS = [Col("销售成本", "销售成本", 30, "right", MONEY, True), Col("利润小计", "利润小计", 28, "right", MONEY, True)]


def report(title, ds, cols):
    return listing("A4", True, title, ds, [Col("序号", None, 10, "center")] + cols, note=QUERY_NOTE, totals=True)


templates["商品销售汇总报表"] = report("[单据标题]", "商品销售汇总", [
    Col("编号", "商品编号", 16), Col("类别", "商品类别", -1), Col("商品名称", "商品名称", -3),
    Col("单位", "商品单位", 12, "center"), Col("销售数量", "销售数量", 24, "right", QTY, True),
    Col("销售金额", "销售金额", 30, "right", MONEY, True), Col("平均售价", "销售平均价", 24, "right", PRICE),
    Col("进价平均价", "进价平均价", 24, "right", PRICE), Col("销售利润", "销售利润", 30, "right", MONEY, True)])
templates["客户销售商品明细报表"] = report("[单据标题]", "客户销售明细", [
    Col("日期", "销售日期", 22), Col("单号", "单号", 32), Col("客户", "客户名称", -2), Col("商品名称", "商品名称", -3),
    Col("数量", "数量", 20, "right", QTY, True), Col("单位", "商品单位", 12, "center"),
    Col("单价", "商品价格", 22, "right", PRICE), Col("小计", "销售小计", 28, "right", MONEY, True),
    Col("折扣%", "折扣比例", 14, "right", "0.##"), Col("折后实收", "折后实收", 28, "right", MONEY, True)])
templates["销售明细利润分析"] = listing("A4", True, "[单据标题]", "销售明细分析", [
    Col("序号", None, 10, "center"), Col("日期", "销售日期", 22), Col("单号", "销售单号", 32),
    Col("客户", "客户名称", -2), Col("商品名称", "商品名称", -3), Col("数量", "数量", 20, "right", QTY, True),
    Col("单价", "销售价格", 22, "right", PRICE), Col("实收金额", "实收金额", 28, "right", MONEY, True),
    Col("销售成本", "销售成本", 28, "right", MONEY, True), Col("销售利润", "销售利润", 28, "right", MONEY, True)],
    note=QUERY_NOTE, totals=True)
templates["客户销售汇总报表"] = report("[单据标题]", "客户销售汇总",
                               [Col("编号", "客户编号", 16), Col("客户名称", "客户名称", -3)] + BILL_SUMS + PROFIT_SUMS)
templates["销售明细分析"] = report("[单据标题]", "销售明细分析", [
    Col("单号", "销售单号", 32), Col("日期", "销售日期", 22), Col("客户", "客户名称", -3)] + BILL_SUMS + [
    Col("仓库", "销售仓", -1), Col("业务员", "销售人员", -1)])
templates["业务员销售汇总报表"] = report("[单据标题]", "业务员销售汇总",
                                [Col("部门", "入职部门", -2), Col("业务员", "销售人员", -2)] + BILL_SUMS + PROFIT_SUMS)
templates["仓库销售汇总分析"] = report("[单据标题]", "仓库汇总", [Col("仓库", "仓库", -3)] + BILL_SUMS + PROFIT_SUMS)

# ---- customers' money: return settlements, prepayments, statement, on-account entries.
for name, ds, who, open_caption, now_caption, signs in (
        ("供货商退货收款表", "收款明细", [("收款单号", "[收款单号]"), ("收款日期", "[收款日期]"), ("收款方式", "[收款方式]"),
                                  ("借款单位", "[借款单位]", 2), ("收款去向", "[收款去向]"), ("备注", "[备注]", 2),
                                  ("收款员", "[收款员]")],
         "未收金额", "本次收款", ["收款员：[收款员]", "供货商签收", "审核"]),
        ("客户退货付款表", "付款明细", [("退款单号", "[退款单号]"), ("退款日期", "[退款日期]"), ("退款方式", "[退款方式]"),
                                 ("退款单位", "[退款单位]", 2), ("退款去向", "[退款去向]"), ("备注", "[备注]", 2),
                                 ("退款员", "[退款员]")],
         "未付金额", "本次付款", ["退款员：[退款员]", "客户签收", "审核"])):
    templates[name] = bill(
        "A4", False, "[单据标题]", who, ds,
        [Col("序号", None, 9, "center"), Col("退货单号", "单据号", 31), Col("业务日期", "业务日期", 19, "center"),
         Col("摘要", "备注", -1), Col("单据金额", "总金额", 25, "right", MONEY, True),
         Col("已结算", "结算金额", 25, "right", MONEY, True), Col(open_caption, "未收金额", 25, "right", MONEY, True),
         Col(now_caption, "本次款项", 25, "right", MONEY, True)],
        [("本单合计", "[SUM(%s.本次款项)]" % ds)], signs)
    templates[name]["bands"][-2]["items"][0]["mask"] = "￥,0.00"


def prepaid_card():
    width = content_width("A5", True)
    items, y = heading(width, "[单据标题]")
    grid, y = fields_grid([("单号", "[预付单号]"), ("日期", "[预付日期]"), ("经手人", "[经手人]"),
                           ("客户名称", "[客户名称]", 2), ("账户", "[转入账户]"),
                           ("金额", "￥[预付金额]"), ("备注", "[备注]", 2)], width, top=y + 2, h=8, font=11)
    items += grid
    items += signatures(width, ["经手人：[经手人]", "客户签名", "审核"], top=y + 6)
    return {"format": "tavk-report", "version": 1, "page": page("A5", True),
            "font": {"family": "Noto Sans CJK SC", "size": 10},
            "bands": [band("title", y + 16, items), footer(width)]}


templates["客户预付款"] = prepaid_card()
templates["客户预付款退款"] = prepaid_card()
templates["客户对账明细"] = listing(
    "A4", True, "[标题]", "客户对账明细",
    [Col("序号", "编号", 12, "center"), Col("单号", "单号", 32), Col("客户名称", "客户名称", -2),
     Col("业务日期", "业务日期", 22, "center"), Col("业务科目", "科目名称", -1), Col("备注", "备注", -2),
     Col("借入金额", "借入金额", 28, "right", MONEY, True), Col("借出金额", "借出金额", 28, "right", MONEY, True),
     Col("结余金额", "结余金额", 30, "right", MONEY)],
    note="客户：[客户名称]    日期：[开始日期] - [结束日期]    借方：[借入金额]  贷方：[借出金额]  结余：[结余金额]",
    totals=True)
templates["挂账存档凭证"] = bill(
    "A5", True, "[公司名称]客户挂账凭证",
    [("挂账类别", "[挂账类别]"), ("挂账单位", "[挂账单位]", 2), ("经手人", "[经手人]")], "挂账资料",
    [Col("序号", None, 9, "center"), Col("挂账单号", "单号", 32), Col("挂账日期", "业务日期", 22, "center"),
     Col("备注", "备注", -1), Col("挂账金额", "借出金额", 28, "right", MONEY, True),
     Col("已收金额", "结算金额", 28, "right", MONEY, True)],
    [], ["经手人：[经手人]", "客户签名", "审核"])
templates["客户挂账明细报表"] = listing(
    "A4", True, "[单据标题]", "客户挂账明细",
    [Col("序号", None, 10, "center"), Col("挂账单号", "单号", 32), Col("挂账单位", "借贷单位", -2),
     Col("挂账日期", "业务日期", 22, "center"), Col("挂账明细", "挂账明细", -1), Col("备注", "备注", -2),
     Col("挂账金额", "借出金额", 28, "right", MONEY, True), Col("已收金额", "结算金额", 28, "right", MONEY, True)],
    note="[查询条件]  [查询内容]    借出：[借出款项]  已收：[已收款项]  未收：[未收款项]", totals=True)

# ---- quotations and projects
QUOTE_INFO = [("报价单号", "[业务报价资料.单号]"), ("报价日期", "[业务报价资料.报价日期]"), ("报价状态", "[业务报价资料.状态]"),
              ("客户名称", "[业务报价资料.报价单位]", 2), ("联系人", "[业务报价资料.联系人]"),
              ("联系电话", "[业务报价资料.电话]"), ("联系地址", "[业务报价资料.联系]", 2),
              ("报价项目", "[业务报价资料.项目]", 2), ("报价员工", "[业务报价资料.报价员工]"),
              ("报价备注", "[业务报价资料.备注]", 3)]
QUOTE_COLS = [Col("序号", None, 10, "center"), Col("报价商品", "商品名称", -3), Col("单位", "单位", 14, "center"),
              Col("数量", "数量", 18, "right", QTY), Col("单价", "价格", 24, "right", MONEY),
              Col("小计", "小计", 28, "right", MONEY), Col("备注", "备注", -2)]
t = bill("A4", False, "[公司名称]客户业务报价单", QUOTE_INFO, "业务报价明细资料",
         [Col(c.caption, c.field, c.width, c.align, c.mask, c.caption in ("数量", "小计")) for c in QUOTE_COLS],
         [("用料金额", "[用料金额]"), ("其它收费", "[其它金额]"), ("报价总额", "[报价总额]"),
          ("收费说明", "[业务报价资料.收费备注]", 3)],
         ["报价人：[业务报价资料.报价员工]", "客户确认"])
templates["业务报价单"] = t
width = content_width("A4", False)
items, y = heading(width, "[公司名称]客户业务报价单")
grid, y = fields_grid(QUOTE_INFO, width, top=y + 1)
templates["业务报价单-不带统计"] = {
    "format": "tavk-report", "version": 1, "page": page("A4"), "font": {"family": "Noto Sans CJK SC", "size": 10},
    "bands": [band("title", y + 2, items + grid)] + table("业务报价明细资料", QUOTE_COLS, width, totals=False) +
             [band("summary", 19, fields_grid([("报价总额", "[报价总额]"), ("收费说明", "[业务报价资料.收费备注]", 2)],
                                              width, top=1)[0] +
                   signatures(width, ["报价人：[业务报价资料.报价员工]", "客户确认"], top=9)),
              footer(width)]}


def configuration_sheet(title, priced):
    """The nineteen parts of one configuration, two to a row, with or without prices."""
    width = content_width("A4", False)
    items, y = heading(width, title)
    info = [("装配单号", "[电脑报价资料.自动编号]"), ("报价日期", "[电脑报价资料.日期]"), ("状态", "[电脑报价资料.状态]"),
            ("客户名称", "[电脑报价资料.型号]", 2), ("报价员工", "[电脑报价资料.报价员工名]"),
            ("客户联系", "[电脑报价资料.联系电话]", 3)]
    grid, y = fields_grid(info, width, top=y + 1)
    items += grid
    y += 2
    parts = [("CPU", "CPU", 1), ("主板", "主板", 2), ("内存", "内存", 3), ("显卡", "显卡", 4), ("硬盘", "硬盘", 6),
             ("显示", "显示器", 9), ("耳机", "声卡", 5), ("摄像头", "MODEM", 8), ("其它-1", "网卡", 7),
             ("散热", "软驱", 10), ("光驱", "光驱", 11), ("机箱", "机箱", 12), ("电源", "电源", 13),
             ("键盘", "键盘", 14), ("鼠标", "鼠标", 15), ("音箱", "音箱", 16), ("打印机", "打印机", 17),
             ("其它-2", "其它", 19), ("办公设备", "办公设备", 18)]
    half = width / 2
    for i, (caption, column, n) in enumerate(parts):
        x = 0 if i % 2 == 0 else half
        if i % 2 == 0 and i:
            y += 7
        items.append(text([x, y, 16, 7], caption, frame=True, fill="#eeeeee", align="center", font={"size": 9}))
        name_w = half - 16 - (24 if priced else 24)
        items.append(text([x + 16, y, name_w, 7], "[电脑报价资料.%s]" % column, frame=True, font={"size": 9}))
        if priced:
            items.append(text([x + 16 + name_w, y, 24, 7], "[电脑报价资料.价格%d]" % n, frame=True, align="right",
                              mask=MONEY, font={"size": 9}))
        else:
            items.append(text([x + 16 + name_w, y, 24, 7], "", frame=True, font={"size": 9}))
    y += 9
    if priced:
        summ, y2 = fields_grid([("单台报价", "[电脑报价资料.价格]"), ("装配数量", "[电脑报价资料.数量]"),
                                ("合计总金额", "[合计总金额]")], width, top=y)
    else:
        summ, y2 = fields_grid([("装配数量", "[电脑报价资料.数量]"), ("供货商报价", ""), ("交货日期", "")], width, top=y)
    items += summ
    items.append(text([0, y2 + 1, width, 14], "配置说明：[电脑报价资料.特点]", font={"size": 9}))
    items += signatures(width, ["报价人：[电脑报价资料.报价员工名]", "客户确认" if priced else "供货商确认"], top=y2 + 17)
    return {"format": "tavk-report", "version": 1, "page": page("A4"), "font": {"family": "Noto Sans CJK SC", "size": 10},
            "bands": [band("title", y2 + 26, items), footer(width)]}


templates["组装电脑报价单"] = configuration_sheet("[公司名称]组装电脑报价单", True)
templates["组装电脑询价单"] = configuration_sheet("[公司名称]组装电脑询价单", False)
templates["商务工程分配单"] = bill(
    "A4", False, "[标题]",
    [("工程单号", "[商务工程资料.单号]"), ("接单日期", "[接单日期]"), ("接单人员", "[接单人员]"),
     ("客户名称", "[商务工程资料.客户]", 2), ("客户联系人", "[客户联系人]"),
     ("联系方式", "[商务工程资料.联系]", 2), ("规定到期时间", "[规定到期时间]"),
     ("工程项目", "[商务工程资料.项目]", 3), ("工程需求", "[商务工程资料.需求]", 3),
     ("移交部门", "[移交部门]"), ("移交人员", "[移交人员]"), ("移交日期", "[移交日期]"),
     ("工程进度", "[商务工程资料.进度]", 3),
     ("结单人员", "[结单人员]"), ("结单日期", "[结单日期]"), ("回访人员", "[跟进人员]"),
     ("回访日期", "[跟进日期]"), ("跟进意见", "[商务工程资料.跟进意见]", 2)],
    "工程跟进资料",
    [Col("序号", None, 10, "center"), Col("跟进日期", "跟进日期", 24, "center"), Col("跟进人员", "跟进人", 22),
     Col("跟进内容", "跟进", -1), Col("下次跟进日期", "下次日期", 28, "center")],
    [], ["接单：[接单人员]", "移交：[移交人员]", "客户签名"])
templates["商务工程分配单"]["bands"][1:4] = table("工程跟进资料", [
    Col("序号", None, 10, "center"), Col("跟进日期", "跟进日期", 24, "center"), Col("跟进人员", "跟进人", 22),
    Col("跟进内容", "跟进", -1), Col("下次跟进日期", "下次日期", 28, "center")], content_width("A4", False), totals=False)
templates["商务项目客户数据"] = listing(
    "A4", True, "[公司名称]软件网站项目资料", "商务工程资料",
    [Col("序号", None, 10, "center"), Col("项目序号", "单号", 32), Col("客户名称", "公司", -2), Col("联系人", "联系人", 18),
     Col("电话", "电话", 26), Col("项目类型", "项目", -2), Col("开始日期", "开始日期", 22, "center"),
     Col("到期日期", "到期日期", 22, "center"), Col("域名", "域名", -2), Col("完成进度", "进度", -1)])

# ---- POS receipts (80 mm and 58 mm rolls) and the member-points prints
def till_roll(width, bands):
    """A template on a till roll of the given width (mm)."""
    return {
        "format": "tavk-report", "version": 1,
        "page": {"paper": "Custom", "width": width, "height": 200,
                 "margins": {"left": 4, "top": 4, "right": 4, "bottom": 4}},
        "font": {"family": "Noto Sans CJK SC", "size": 9},
        "bands": bands}


def pos_receipt(width):
    w = width - 8
    narrow = width < 70
    name_w = w if narrow else w - 38
    detail = [text([0, 0, name_w, 5], "[POS销售.品名]", font={"size": 8})]
    if narrow:
        detail += [text([0, 5, w / 3, 5], "[POS销售.数量]", align="right", mask=QTY, font={"size": 8}),
                   text([w / 3, 5, w / 3, 5], "[POS销售.商品价格]", align="right", mask=MONEY, font={"size": 8}),
                   text([2 * w / 3, 5, w / 3, 5], "[POS销售.小计]", align="right", mask=MONEY, font={"size": 8})]
    else:
        detail += [text([name_w, 0, 10, 5], "[POS销售.数量]", align="right", mask=QTY, font={"size": 8}),
                   text([name_w + 10, 0, 13, 5], "[POS销售.商品价格]", align="right", mask=MONEY, font={"size": 8}),
                   text([name_w + 23, 0, 15, 5], "[POS销售.小计]", align="right", mask=MONEY, font={"size": 8})]
    return till_roll(width, [
            band("title", 31, [
                text([0, 0, w, 8], "[单据标题]", align="center", font={"size": 11, "bold": True}),
                text([0, 8, w, 5], "单号：[Pos单号]", font={"size": 8}),
                text([0, 13, w, 5], "时间：[销售时间]", font={"size": 8}),
                text([0, 18, w, 5], "机号：[机器号]  收银：[操作员]", font={"size": 8}),
                text([0, 23, w, 5], "[销售类型]", font={"size": 8}),
                line(0, 29.5, w)]),
            band("detailHeader", 5, [
                text([0, 0, name_w if not narrow else w / 3, 5], "商品", font={"size": 8, "bold": True})] + ([] if narrow else [
                text([name_w, 0, 10, 5], "数量", align="right", font={"size": 8, "bold": True}),
                text([name_w + 10, 0, 13, 5], "单价", align="right", font={"size": 8, "bold": True}),
                text([name_w + 23, 0, 15, 5], "金额", align="right", font={"size": 8, "bold": True})]), "POS销售"),
            band("detail", 10 if narrow else 5, detail, "POS销售"),
            band("summary", 36, [
                line(0, 1, w),
                text([0, 2, w, 5], "件数：[SUM(POS销售.数量)]", mask=QTY, font={"size": 9}),
                text([0, 7, w, 6], "应收：[总金额]", mask="￥,0.00", font={"size": 11, "bold": True}),
                text([0, 13, w, 5], "付款：[顾客付款]", mask="￥,0.00", font={"size": 9}),
                text([0, 18, w, 5], "找零：[找零]", mask="￥,0.00", font={"size": 9}),
                text([0, 23, w, 5], "电话：[单据电话]", font={"size": 8}),
                text([0, 29, w, 5], "谢谢惠顾，欢迎再次光临！", align="center", font={"size": 8})]),
    ])

templates["Pos销售单1"] = pos_receipt(80)
templates["Pos销售单2"] = pos_receipt(58)


def pos_line_slip(width):
    """The POS line detail's slip on a till roll: the query, each line with its bill, the totals."""
    w = width - 8
    name_w = w - 38
    ds = "POS销售明细"
    small = {"size": 7}
    return till_roll(width, [
            band("title", 26, [
                text([0, 0, w, 8], "[单据标题]", align="center", font={"size": 11, "bold": True}),
                text([0, 8, w, 5], "[查询类型1]：[查询内容1]  [查询类型2]：[查询内容2]", font={"size": 8}),
                text([0, 13, w, 5], "日期：[开始日期] 至 [结束日期]", font={"size": 8}),
                text([0, 18, w, 5], "打印：[打印日期]  [操作员]", font={"size": 8}),
                line(0, 24.5, w)]),
            band("detailHeader", 5, [
                text([0, 0, name_w, 5], "商品", font={"size": 8, "bold": True}),
                text([name_w, 0, 10, 5], "数量", align="right", font={"size": 8, "bold": True}),
                text([name_w + 10, 0, 13, 5], "单价", align="right", font={"size": 8, "bold": True}),
                text([name_w + 23, 0, 15, 5], "金额", align="right", font={"size": 8, "bold": True})], ds),
            band("detail", 9, [
                text([0, 0, name_w, 5], "[%s.商品名字]" % ds, font={"size": 8}),
                text([name_w, 0, 10, 5], "[%s.数量]" % ds, align="right", mask=QTY, font={"size": 8}),
                text([name_w + 10, 0, 13, 5], "[%s.商品价格]" % ds, align="right", mask=MONEY, font={"size": 8}),
                text([name_w + 23, 0, 15, 5], "[%s.销售金额]" % ds, align="right", mask=MONEY, font={"size": 8}),
                text([0, 4.5, w, 4], "[%s.单号]  [%s.销售日期]  [%s.收款人员]" % (ds, ds, ds), font=small)], ds),
            band("summary", 25, [
                line(0, 1, w),
                text([0, 2, w, 5], "件数：[SUM(%s.数量)]    共 [COUNT(%s)] 行" % (ds, ds), mask=QTY, font={"size": 9}),
                text([0, 7, w, 6], "销售总额：[销售总额]", font={"size": 10, "bold": True}),
                text([0, 13, w, 5], "进货总额：[进货总额]", font={"size": 9}),
                text([0, 18, w, 5], "利润总额：[利润总额]", font={"size": 9})]),
    ])


templates["Pos销售明细小票"] = pos_line_slip(80)
templates["VIP积分换领回执"] = listing(
    "A4", False, "[单据标题]", "积分换领明细",
    [Col("换领单号", "单号", 20, "center"), Col("换领日期", "输入日期", 24, "center"), Col("VIP号", "VIP号", 20),
     Col("客户名称", "客户名称", -2), Col("礼品名称", "礼品名称", -2), Col("数量", "数量", 18, "right", QTY, True),
     Col("积分", "积分", 20, "right", "0", True), Col("经办人", "经办人", 20)], totals=True)
templates["会员积分明细"] = listing(
    "A4", False, "[单据标题]", "会员积分明细",
    [Col("VIP卡号", "贵宾号", 22), Col("单号", "单号", -2), Col("结算单号", "结算单号", -2),
     Col("积分变动", "金额", 24, "right", "0", True), Col("日期", "结算日期", 26, "center")],
    note="[查询内容]", totals=True)

for name, t in templates.items():
    with open(os.path.join(OUT, name + ".apt"), "w", encoding="utf-8") as f:
        json.dump(t, f, ensure_ascii=False, indent=1)
        f.write("\n")
print("wrote %d templates" % len(templates))
