// One choice of a radio button group: a circle, filled when selected, with a label beside it.
// Buttons with the same groupName on one timeline share a RadioButtonGroup stored on that
// timeline under the group's name. A click or an arrow key selects within the group.
class mx.controls.RadioButton extends mx.core.UIComponent
{
    var labelField:TextField;
    var data = "";

    var circleColor:Number = 0x919999;
    var faceColor:Number = 0xFFFFFF;
    var overColor:Number = 0xF0F7F7;
    var dotColor:Number = 0x333333;
    var textColor:Number = 0x000000;
    var disabledTextColor:Number = 0x999999;
    var circleRadius:Number = 7;
    var labelGap:Number = 4;

    private var __label:String = "";
    private var __labelPlacement:String = "right";
    private var __groupName:String = "radioGroup";
    private var __selected:Boolean = false;
    private var group:mx.controls.RadioButtonGroup;
    private var hovered:Boolean = false;

    function RadioButton()
    {
        super();
    }

    function init():Void
    {
        super.init();
        this.useHandCursor = false;
        this.labelField.selectable = false;
        this.labelField.text = this.__label;
        this.joinGroup();
    }

    function size():Void
    {
        var diameter:Number = this.circleRadius * 2;
        var textWidth:Number = Math.max(0, this.__width - diameter - this.labelGap);
        var circleX:Number = this.circleRadius;
        if (this.__labelPlacement == "left") {
            circleX = this.__width - this.circleRadius;
            this.labelField._x = 0;
        } else {
            this.labelField._x = diameter + this.labelGap;
        }
        this.labelField._width = textWidth;
        this.labelField._y = (this.__height - this.labelField._height) / 2;
        this.labelField.textColor = this.enabled ? this.textColor : this.disabledTextColor;

        var circleY:Number = this.__height / 2;
        this.clear();
        this.drawCircle(circleX, circleY, this.circleRadius, this.circleColor,
                        this.hovered ? this.overColor : this.faceColor);
        if (this.__selected) {
            this.drawCircle(circleX, circleY, 3, undefined, this.dotColor);
        }
        this.drawFocusRing();
    }

    function get label():String
    {
        return this.__label;
    }

    function set label(value:String):Void
    {
        this.__label = value;
        this.labelField.text = value;
    }

    function get labelPlacement():String
    {
        return this.__labelPlacement;
    }

    function set labelPlacement(value:String):Void
    {
        this.__labelPlacement = value;
        this.redraw();
    }

    function get groupName():String
    {
        return this.__groupName;
    }

    function set groupName(value:String):Void
    {
        if (this.group != undefined) {
            this.group.removeRadio(this);
            this.group = undefined;
        }
        this.__groupName = value;
        if (this.initialized) {
            this.joinGroup();
        }
    }

    // Selecting from a script tells no listener; only the user's choice sends "click".
    function get selected():Boolean
    {
        return this.__selected;
    }

    function set selected(value:Boolean):Void
    {
        if (this.group == undefined) {
            this.__selected = value;
            return;
        }
        if (value) {
            this.group.select(this, false);
        } else {
            this.group.deselect(this);
        }
    }

    function get selection():mx.controls.RadioButton
    {
        return this.group.selectedRadio;
    }

    // Called by the group whenever its selection changes.
    function showSelected(value:Boolean):Void
    {
        this.__selected = value;
        this.redraw();
    }

    function onRollOver():Void
    {
        this.hovered = true;
        this.redraw();
    }

    function onRollOut():Void
    {
        this.hovered = false;
        this.redraw();
    }

    function onReleaseOutside():Void
    {
        this.onRollOut();
    }

    function onPress():Void
    {
        this.setFocus();
    }

    function onRelease():Void
    {
        if (this.enabled) {
            this.group.select(this, true);
        }
    }

    function onKeyDown():Void
    {
        var code:Number = Key.getCode();
        var step:Number = 0;
        if (code == Key.UP || code == Key.LEFT) {
            step = -1;
        } else if (code == Key.DOWN || code == Key.RIGHT) {
            step = 1;
        } else if (code == Key.SPACE) {
            this.onRelease();
            return;
        }
        if (step != 0) {
            var next:mx.controls.RadioButton = this.group.neighbour(this, step);
            next.setFocus();
            this.group.select(next, true);
        }
    }

    private function joinGroup():Void
    {
        this.group = mx.controls.RadioButtonGroup.forName(this._parent, this.__groupName);
        this.group.addRadio(this);
        if (this.__selected) {
            this.group.select(this, false);
        }
    }

    private function redraw():Void
    {
        if (this.initialized) {
            this.size();
        }
    }

    // A circle of eight quadratic arcs, close enough to round at these sizes.
    private function drawCircle(cx:Number, cy:Number, r:Number, lineColor:Number,
                                fillColor:Number):Void
    {
        if (lineColor != undefined) {
            this.lineStyle(1, lineColor, 100);
        } else {
            this.lineStyle();
        }
        this.beginFill(fillColor, 100);
        this.moveTo(cx + r, cy);
        this.curveTo(cx + r, cy + r * 0.4142, cx + r * 0.7071, cy + r * 0.7071);
        this.curveTo(cx + r * 0.4142, cy + r, cx, cy + r);
        this.curveTo(cx - r * 0.4142, cy + r, cx - r * 0.7071, cy + r * 0.7071);
        this.curveTo(cx - r, cy + r * 0.4142, cx - r, cy);
        this.curveTo(cx - r, cy - r * 0.4142, cx - r * 0.7071, cy - r * 0.7071);
        this.curveTo(cx - r * 0.4142, cy - r, cx, cy - r);
        this.curveTo(cx + r * 0.4142, cy - r, cx + r * 0.7071, cy - r * 0.7071);
        this.curveTo(cx + r, cy - r * 0.4142, cx + r, cy);
        this.endFill();
    }

    // Accessibility: a radio button named by its label, checked while selected; its default
    // action is a click.
    function get_accRole(part:Number):Number
    {
        return 45;
    }

    function get_accName(part:Number):String
    {
        return this.__label;
    }

    function get_accState(part:Number):Number
    {
        var state:Number = this.enabled ? 0 : 1;
        if (this.__selected) {
            state = state | 16;
        }
        return state;
    }

    function get_accDefaultAction(part:Number):String
    {
        return "Check";
    }

    function accDoDefaultAction(part:Number):Void
    {
        this.onPress();
        this.onRelease();
    }
}
