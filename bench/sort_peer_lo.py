# The sort of bench_sort_peers.sh in headless LibreOffice, through UNO: loads the
# CSV file, sorts rows 1..ROWS of columns A to C by column A ascending, writes the
# CSV file. Prints the seconds of the load and of the sort alone.
# Usage: /usr/bin/python3 sort_peer_lo.py PIPE_NAME IN.csv OUT.csv ROWS
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.table import TableSortField


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(300):
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            time.sleep(0.1)
    sys.exit("LibreOffice did not answer on pipe " + pipe)


def main():
    pipe, csv_in, csv_out, rows = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    ctx = connect(pipe)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    csv = (prop("FilterName", "Text - txt - csv (StarCalc)"), prop("FilterOptions", "44,34,76,1"))
    t0 = time.time()
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(csv_in), "_blank", 0,
                                       (prop("Hidden", True),) + csv)
    t1 = time.time()
    cells = doc.Sheets.getByIndex(0).getCellRangeByPosition(0, 0, 2, rows - 1)
    key = TableSortField()
    key.Field = 0
    key.IsAscending = True
    key.IsCaseSensitive = False
    descriptor = []
    for p in cells.createSortDescriptor():
        if p.Name == "SortFields":
            p = prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField", (key,)))
        elif p.Name == "ContainsHeader":
            p = prop("ContainsHeader", False)
        descriptor.append(p)
    t2 = time.time()
    uno.invoke(cells, "sort", (tuple(descriptor),))
    t3 = time.time()
    doc.storeToURL(uno.systemPathToFileUrl(csv_out), csv)
    doc.close(True)
    print("%.4f %.4f" % (t1 - t0, t3 - t2))


main()
