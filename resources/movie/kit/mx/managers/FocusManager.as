// Orders the tab stops of the components on one root timeline. A form is read in columns: the
// stops whose left edges lie within columnTolerance pixels of each other form one column, the
// columns go from left to right and each column from top to bottom. The order is given to the
// player as tab indexes, so the player's own Tab handling follows it.
class mx.managers.FocusManager
{
    var columnTolerance:Number = 20;

    private var tabStops:Array;

    function FocusManager()
    {
        this.tabStops = new Array();
    }

    // The manager of `root`, made the first time a component asks for it.
    static function forRoot(root:MovieClip):mx.managers.FocusManager
    {
        if (root.focusManager == undefined) {
            root.focusManager = new mx.managers.FocusManager();
        }
        return root.focusManager;
    }

    function addTabStop(target:Object):Void
    {
        this.tabStops.push(target);
        this.assignTabIndexes();
    }

    function assignTabIndexes():Void
    {
        var entries:Array = new Array();
        for (var i:Number = 0; i < this.tabStops.length; i++) {
            var target = this.tabStops[i];
            var origin:Object = {x: target._x, y: target._y};
            target._parent.localToGlobal(origin);
            entries.push({target: target, x: origin.x, y: origin.y});
        }
        entries.sort(function(a, b) { return a.x - b.x; });

        var columnLeft:Number = undefined;
        var column:Number = -1;
        for (var j:Number = 0; j < entries.length; j++) {
            if (columnLeft == undefined || entries[j].x - columnLeft > this.columnTolerance) {
                columnLeft = entries[j].x;
                column++;
            }
            entries[j].column = column;
        }
        entries.sort(function(a, b) {
            if (a.column != b.column) {
                return a.column - b.column;
            }
            return a.y - b.y;
        });
        for (var k:Number = 0; k < entries.length; k++) {
            entries[k].target.tabIndex = k + 1;
        }
    }
}
