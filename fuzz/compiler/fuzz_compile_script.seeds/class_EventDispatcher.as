// Keeps listeners by event type and tells them about events. A listener is either a function,
// which is called with the event object, or an object, whose method named after the event type
// (or else its handleEvent method) is called.
class mx.events.EventDispatcher
{
    private var listenersByType:Object;

    function EventDispatcher()
    {
        listenersByType = new Object();
    }

    function addEventListener(type:String, listener):Void
    {
        var listeners:Array = listenersByType[type];
        if (listeners == undefined) {
            listeners = new Array();
            listenersByType[type] = listeners;
        }
        for (var i:Number = 0; i < listeners.length; i++) {
            if (listeners[i] == listener) {
                return;
            }
        }
        listeners.push(listener);
    }

    function removeEventListener(type:String, listener):Void
    {
        var listeners:Array = listenersByType[type];
        for (var i:Number = 0; i < listeners.length; i++) {
            if (listeners[i] == listener) {
                listeners.splice(i, 1);
                return;
            }
        }
    }

    function dispatchEvent(event:Object):Void
    {
        if (event.target == undefined) {
            event.target = this;
        }
        // A listener may remove itself while it is being told; walk a copy.
        var listeners:Array = listenersByType[event.type].slice(0);
        for (var i:Number = 0; i < listeners.length; i++) {
            var listener = listeners[i];
            if (typeof(listener) == "function") {
                listener(event);
            } else if (typeof(listener[event.type]) == "function") {
                listener[event.type](event);
            } else if (typeof(listener.handleEvent) == "function") {
                listener.handleEvent(event);
            }
        }
    }
}
