// A list of text rows, rowHeight pixels each. It shows as many rows as fit and a scroll bar when
// there are more. A click selects one row; with multipleSelection a control-click toggles a row
// and a shift-click selects the range from the last clicked row. The arrow, Home, End and page
// keys move the selection while the list has the focus (with shift: extend it). Every change of
// the selection by the user sends "change".
class mx.controls.List extends mx.core.UIComponent
{
    var borderColor:Number = 0x919999;
    var backgroundColor:Number = 0xFFFFFF;
    var selectionColor:Number = 0xB8D8F0;
    var rollOverColor:Number = 0xE6F0F8;
    var scrollBarWidth:Number = 16;

    private var __labels:Array;
    private var __multipleSelection:Boolean = false;
    private var __rowHeight:Number = 20;
    private var selectedIndices:Array;
    private var anchorIndex:Number;
    private var caretIndex:Number;
    private var hoverIndex:Number;
    private var scrollPosition:Number = 0;
    private var rows:Array;
    private var scrollBar:mx.controls.scrollClasses.ScrollBar;

    function List()
    {
        super();
    }

    function init():Void
    {
        if (this.__labels == undefined) {
            this.__labels = new Array();
        }
        this.selectedIndices = new Array();
        this.rows = new Array();
        this.scrollBar = new mx.controls.scrollClasses.ScrollBar(this, "scrollBar_mc", 1000, this);
        super.init();
    }

    function size():Void
    {
        this.clear();
        this.drawRect(this, 0, 0, this.__width, this.__height, this.borderColor,
                      this.backgroundColor);
        this.drawFocusRing();

        var visible:Number = this.visibleRowCount();
        var overflow:Boolean = this.__labels.length > visible;
        var rowWidth:Number = this.__width - 2 - (overflow ? this.scrollBarWidth : 0);
        this.scrollBar.setVisible(overflow);
        this.scrollBar.layout(this.__width - 1 - this.scrollBarWidth, this.scrollBarWidth,
                              this.__height);
        this.scrollBar.setRange(this.__labels.length, visible);

        while (this.rows.length > visible) {
            this.rows.pop().removeMovieClip();
        }
        while (this.rows.length < visible) {
            this.rows.push(this.makeRow(this.rows.length));
        }
        for (var i:Number = 0; i < this.rows.length; i++) {
            this.rows[i]._x = 1;
            this.rows[i]._y = 1 + i * this.__rowHeight;
            this.rows[i].rowWidth = rowWidth;
            this.rows[i].labelField._width = rowWidth - 2 * this.rows[i].labelField._x;
        }
        this.showRows();
    }

    function get labels():Array
    {
        return this.__labels;
    }

    function set labels(value:Array):Void
    {
        this.__labels = value;
        this.selectedIndices = new Array();
        this.redraw();
    }

    function get rowHeight():Number
    {
        return this.__rowHeight;
    }

    function set rowHeight(value:Number):Void
    {
        this.__rowHeight = value;
        this.redraw();
    }

    function get multipleSelection():Boolean
    {
        return this.__multipleSelection;
    }

    // Leaving multiple selection keeps only the row the user reached last.
    function set multipleSelection(value:Boolean):Void
    {
        this.__multipleSelection = value;
        if (!value && this.selectedIndices.length > 1) {
            var keep:Number = this.caretIndex;
            if (!this.isSelected(keep)) {
                keep = this.selectedIndices[this.selectedIndices.length - 1];
            }
            this.selectedIndices = [keep];
            this.showRows();
        }
    }

    function get selectedIndex():Number
    {
        return this.selectedIndices.length > 0 ? this.selectedIndices[0] : undefined;
    }

    function set selectedIndex(value:Number):Void
    {
        this.selectOnly(value);
        this.showRows();
    }

    function get selectedItem():String
    {
        return this.__labels[this.selectedIndex];
    }

    // The selected row indices in ascending order.
    function getSelectedIndices():Array
    {
        var sorted:Array = this.selectedIndices.slice(0);
        sorted.sort(function(a, b) { return a - b; });
        return sorted;
    }

    function isSelected(index:Number):Boolean
    {
        for (var i:Number = 0; i < this.selectedIndices.length; i++) {
            if (this.selectedIndices[i] == index) {
                return true;
            }
        }
        return false;
    }

    function onRowPress(index:Number):Void
    {
        this.setFocus();
        if (index >= this.__labels.length) {
            return;
        }
        if (this.__multipleSelection && Key.isDown(Key.CONTROL)) {
            this.toggle(index);
            this.anchorIndex = index;
        } else if (this.__multipleSelection && Key.isDown(Key.SHIFT) &&
                   this.anchorIndex != undefined) {
            this.selectRange(this.anchorIndex, index);
        } else {
            this.selectOnly(index);
            this.anchorIndex = index;
        }
        this.caretIndex = index;
        this.showRows();
        this.dispatchEvent({type: "change"});
    }

    function onRowHover(index:Number):Void
    {
        this.hoverIndex = index;
        this.showRows();
    }

    function onKeyDown():Void
    {
        var count:Number = this.__labels.length;
        if (count == 0) {
            return;
        }
        var page:Number = this.visibleRowCount();
        var from:Number = this.caretIndex == undefined ? -1 : this.caretIndex;
        var code:Number = Key.getCode();
        var to:Number;
        if (code == Key.UP) {
            to = from - 1;
        } else if (code == Key.DOWN) {
            to = from + 1;
        } else if (code == Key.PGUP) {
            to = from - page;
        } else if (code == Key.PGDN) {
            to = from + page;
        } else if (code == Key.HOME) {
            to = 0;
        } else if (code == Key.END) {
            to = count - 1;
        } else {
            return;
        }
        to = Math.max(0, Math.min(count - 1, to));
        if (this.__multipleSelection && Key.isDown(Key.SHIFT) && this.anchorIndex != undefined) {
            this.selectRange(this.anchorIndex, to);
        } else {
            this.selectOnly(to);
            this.anchorIndex = to;
        }
        this.caretIndex = to;
        this.scrollToShow(to);
        this.showRows();
        this.dispatchEvent({type: "change"});
    }

    // Called by the scroll bar.
    function onScroll(position:Number):Void
    {
        this.scrollPosition = position;
        this.showRows();
    }

    private function visibleRowCount():Number
    {
        return Math.max(1, Math.floor((this.__height - 2) / this.__rowHeight));
    }

    private function selectOnly(index:Number):Void
    {
        this.selectedIndices = (index == undefined) ? [] : [index];
    }

    private function toggle(index:Number):Void
    {
        for (var i:Number = 0; i < this.selectedIndices.length; i++) {
            if (this.selectedIndices[i] == index) {
                this.selectedIndices.splice(i, 1);
                return;
            }
        }
        this.selectedIndices.push(index);
    }

    private function selectRange(from:Number, to:Number):Void
    {
        this.selectedIndices = new Array();
        var step:Number = from <= to ? 1 : -1;
        for (var i:Number = from; i != to + step; i += step) {
            this.selectedIndices.push(i);
        }
    }

    private function scrollToShow(index:Number):Void
    {
        var visible:Number = this.visibleRowCount();
        if (index < this.scrollPosition) {
            this.scrollPosition = index;
        } else if (index >= this.scrollPosition + visible) {
            this.scrollPosition = index - visible + 1;
        }
        this.scrollBar.setPosition(this.scrollPosition);
    }

    private function makeRow(slot:Number):MovieClip
    {
        var row:MovieClip = this.attachMovie("ListRow", "row" + slot + "_mc", 10 + slot);
        row.slot = slot;
        row.labelField.selectable = false;
        row.useHandCursor = false;
        row.tabEnabled = false;
        var list:mx.controls.List = this;
        row.onPress = function() {
            list.onRowPress(list.scrollPosition + this.slot);
        };
        row.onRollOver = function() {
            list.onRowHover(list.scrollPosition + this.slot);
        };
        row.onRollOut = function() {
            list.onRowHover(undefined);
        };
        return row;
    }

    private function showRows():Void
    {
        for (var i:Number = 0; i < this.rows.length; i++) {
            var row:MovieClip = this.rows[i];
            var index:Number = this.scrollPosition + i;
            var text:String = this.__labels[index];
            row.labelField.text = (text == undefined) ? "" : text;
            var color:Number = undefined;
            if (this.isSelected(index)) {
                color = this.selectionColor;
            } else if (index == this.hoverIndex && index < this.__labels.length) {
                color = this.rollOverColor;
            }
            row.clear();
            if (color != undefined) {
                row.beginFill(color, 100);
            } else {
                // A transparent face still takes the mouse over the whole row.
                row.beginFill(this.backgroundColor, 0);
            }
            row.moveTo(0, 0);
            row.lineTo(row.rowWidth, 0);
            row.lineTo(row.rowWidth, this.__rowHeight);
            row.lineTo(0, this.__rowHeight);
            row.lineTo(0, 0);
            row.endFill();
        }
    }

    private function redraw():Void
    {
        if (this.initialized) {
            this.size();
        }
    }

    // Accessibility: a list whose parts are its rows (part n is row n - 1), each selectable and
    // selected while chosen; a row's default action is a click on it.
    function get_accRole(part:Number):Number
    {
        return part == 0 ? 33 : 34;
    }

    function get_accName(part:Number):String
    {
        return part == 0 ? undefined : this.__labels[part - 1];
    }

    function get_accValue(part:Number):String
    {
        return part == 0 ? this.selectedItem : undefined;
    }

    function get_accState(part:Number):Number
    {
        if (part == 0) {
            return this.enabled ? 0 : 1;
        }
        var state:Number = 2097152 | 1048576;
        if (this.isSelected(part - 1)) {
            state = state | 2;
        }
        return state;
    }

    function get_accDefaultAction(part:Number):String
    {
        return part == 0 ? undefined : "Select";
    }

    function accDoDefaultAction(part:Number):Void
    {
        if (part > 0) {
            this.onRowPress(part - 1);
        }
    }

    function getChildIdArray():Array
    {
        var ids:Array = new Array();
        for (var i:Number = 0; i < this.__labels.length; i++) {
            ids.push(i + 1);
        }
        return ids;
    }
}
