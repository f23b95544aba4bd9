// A component that can hold the keyboard focus. It takes part in the focus manager's tab order
// and draws its own focus ring instead of the player's yellow rectangle.
class mx.core.UIComponent extends mx.core.UIObject
{
    var focusColor:Number = 0x0099FF;

    private var hasFocusRing:Boolean = false;

    function UIComponent()
    {
        super();
    }

    function init():Void
    {
        super.init();
        this._focusrect = false;
        var target = this.getFocusTarget();
        target.tabEnabled = true;
        if (target == this) {
            this.focusEnabled = true;
        }
        mx.managers.FocusManager.forRoot(_root).addTabStop(target);
        // A component that answers assistive technologies itself (get_accRole and the rest, with
        // part 0 for the component and 1, 2, ... for its parts) is its own implementation.
        if (this.get_accRole != undefined) {
            this._accImpl = this;
        }
    }

    // The object that takes the focus for this component: the component itself, unless a
    // subclass hands it to an inner text field.
    function getFocusTarget():Object
    {
        return this;
    }

    function setFocus():Void
    {
        Selection.setFocus(this.getFocusTarget());
    }

    function onSetFocus():Void
    {
        this.showFocusRing(true);
    }

    function onKillFocus():Void
    {
        this.showFocusRing(false);
    }

    function showFocusRing(visible:Boolean):Void
    {
        this.hasFocusRing = visible;
        this.size();
    }

    function drawFocusRing():Void
    {
        if (this.hasFocusRing) {
            this.lineStyle(2, this.focusColor, 100);
            this.moveTo(-1, -1);
            this.lineTo(this.__width + 1, -1);
            this.lineTo(this.__width + 1, this.__height + 1);
            this.lineTo(-1, this.__height + 1);
            this.lineTo(-1, -1);
        }
    }
}
