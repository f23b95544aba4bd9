// A push button with a centred label. It draws the states up, over, down and disabled, and
// sends "click" to its listeners when it is released over itself or, while it has the focus,
// when the space bar is released.
class mx.controls.Button extends mx.core.UIComponent
{
    var labelField:TextField;
    var icon:String = "";

    var borderColor:Number = 0x919999;
    var upColor:Number = 0xEEEEEE;
    var overColor:Number = 0xF7F7F7;
    var downColor:Number = 0xCCD3D3;
    var disabledColor:Number = 0xF3F3F3;
    var textColor:Number = 0x000000;
    var disabledTextColor:Number = 0x999999;

    private var __label:String = "";
    private var __labelPlacement:String = "right";
    private var __selected:Boolean = false;
    private var __toggle:Boolean = false;
    private var state:String = "up";
    private var releasedByKey:Boolean = false;

    function Button()
    {
        super();
    }

    function init():Void
    {
        super.init();
        this.useHandCursor = false;
        this.labelField.selectable = false;
        this.labelField.text = this.__label;
    }

    function size():Void
    {
        var face:Number = this.upColor;
        if (!this.enabled) {
            face = this.disabledColor;
        } else if (this.state == "down" || (this.__toggle && this.__selected)) {
            face = this.downColor;
        } else if (this.state == "over") {
            face = this.overColor;
        }
        this.clear();
        this.drawRect(this, 0, 0, this.__width, this.__height, this.borderColor, face);
        this.drawFocusRing();

        this.labelField.textColor = this.enabled ? this.textColor : this.disabledTextColor;
        this.labelField._width = this.__width;
        this.labelField._y = (this.__height - this.labelField._height) / 2;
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

    // Without an icon the label is centred whatever its placement.
    function set labelPlacement(value:String):Void
    {
        this.__labelPlacement = value;
    }

    function get toggle():Boolean
    {
        return this.__toggle;
    }

    function set toggle(value:Boolean):Void
    {
        this.__toggle = value;
        this.redraw();
    }

    function get selected():Boolean
    {
        return this.__selected;
    }

    function set selected(value:Boolean):Void
    {
        this.__selected = value;
        this.redraw();
    }

    function setEnabled(value:Boolean):Void
    {
        this.enabled = value;
        this.redraw();
    }

    function onRollOver():Void
    {
        this.setState("over");
    }

    function onRollOut():Void
    {
        this.setState("up");
    }

    function onDragOver():Void
    {
        this.setState("down");
    }

    function onDragOut():Void
    {
        this.setState("over");
    }

    function onPress():Void
    {
        this.setFocus();
        this.setState("down");
    }

    // The player itself presses and releases a button that has the keyboard focus when the
    // space bar goes down; the key handlers below then have nothing left to do.
    function onRelease():Void
    {
        this.releasedByKey = Key.isDown(Key.SPACE);
        this.setState("over");
        this.click();
    }

    function onReleaseOutside():Void
    {
        this.setState("up");
    }

    function onKeyDown():Void
    {
        if (Key.getCode() == Key.SPACE && !this.releasedByKey) {
            this.setState("down");
        }
        this.releasedByKey = false;
    }

    function onKeyUp():Void
    {
        if (Key.getCode() == Key.SPACE && this.state == "down") {
            this.setState("up");
            this.click();
        }
    }

    private function click():Void
    {
        if (!this.enabled) {
            return;
        }
        if (this.__toggle) {
            this.__selected = !this.__selected;
            this.redraw();
        }
        this.dispatchEvent({type: "click"});
    }

    private function setState(value:String):Void
    {
        this.state = value;
        this.redraw();
    }

    private function redraw():Void
    {
        if (this.initialized) {
            this.size();
        }
    }

    // Accessibility: a push button named by its label; its default action is a click.
    function get_accRole(part:Number):Number
    {
        return 43;
    }

    function get_accName(part:Number):String
    {
        return this.__label;
    }

    function get_accState(part:Number):Number
    {
        var state:Number = this.enabled ? 0 : 1;
        if (this.__toggle && this.__selected) {
            state = state | 16;
        }
        return state;
    }

    function get_accDefaultAction(part:Number):String
    {
        return "Press";
    }

    function accDoDefaultAction(part:Number):Void
    {
        this.onPress();
        this.onRelease();
    }
}
